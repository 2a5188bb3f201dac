#!/bin/sh
# A long autoplay run in one process, with the game wrapping from its last level to level 1: the
# bot must never go MAX_STRETCH frames without clearing a level, and (when CHECK_RSS is 1) the
# process's peak resident memory at the end must be within 5 % of its peak at the first wrap, so
# that playing the levels again costs no more memory.
# To reach a wrap within FRAMES, a first launch plays PREP_LEVELS levels on the same data folder
# (0: none), and the soak starts at the level it saved.
# Usage: autoplay_soak.sh HEADLESS ASSETS DATA_DIR SEED PREP_LEVELS FRAMES MAX_STRETCH CHECK_RSS
headless=$1 assets=$2 data=$3 seed=$4 prep=$5 frames=$6 stretch=$7 rss=$8
rm -rf "$data"
if [ "$prep" -gt 0 ]; then
  out=$("$headless" --assets "$assets" --data-dir "$data" --autoplay --levels "$prep" --frames $((prep * 150000)) --seed "$seed" 2>&1) || {
    echo "$out"; echo "the first launch failed"; exit 1; }
  echo "$out" | grep -E "level [0-9]+ cleared|saved level"
fi
out=$("$headless" --assets "$assets" --data-dir "$data" --autoplay --frames "$frames" --seed "$seed" 2>&1) || {
  echo "$out"; echo "the soak failed"; exit 1; }
echo "$out" | grep -E "\[Autoplay\] (level [0-9]+ cleared|frame [0-9]+: .*gives up)" | tail -40
summary=$(echo "$out" | grep "\[Autoplay\] run:") || { echo "$out" | tail -20; echo "no run summary"; exit 1; }
echo "$summary"
longest=$(echo "$summary" | sed -n 's/.*longest stretch without clearing a level \([0-9]*\) frames.*/\1/p')
[ -n "$longest" ] && [ "$longest" -le "$stretch" ] || { echo "stalled: $longest frames without clearing a level (at most $stretch)"; exit 1; }
if [ "$rss" -eq 1 ]; then
  wraps=$(echo "$summary" | sed -n 's/.*cleared, \([0-9]*\) wraps.*/\1/p')
  [ "$wraps" -ge 1 ] || { echo "the game did not wrap to level 1 within $frames frames"; exit 1; }
  atWrap=$(echo "$summary" | sed -n 's/.*peak RSS \([0-9]*\) kB at the first wrap.*/\1/p')
  atEnd=$(echo "$summary" | sed -n 's/.* and \([0-9]*\) kB at the end.*/\1/p')
  [ "$atWrap" -gt 0 ] || { echo "the peak resident memory could not be read"; exit 1; }
  [ $((atEnd * 100)) -le $((atWrap * 105)) ] || { echo "peak RSS grew from $atWrap kB at the first wrap to $atEnd kB at the end (more than 5 %)"; exit 1; }
fi
echo "soak passed: longest stretch $longest frames"
