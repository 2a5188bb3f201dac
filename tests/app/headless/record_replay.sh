#!/bin/sh
# Records FRAMES frames of autoplay, replays the recording on a fresh data folder and compares
# every save file and the coin balance; then checks that broken and foreign recordings exit 2.
# Usage: record_replay.sh HEADLESS ASSETS WORK_DIR FRAMES
headless=$1 assets=$2 work=$3 frames=$4
rm -rf "$work" && mkdir -p "$work"
rec="$work/run.rec"
a=$("$headless" --assets "$assets" --data-dir "$work/a" --autoplay --seed 7 --frames "$frames" --record "$rec" 2>&1) || {
  echo "$a"; echo "the recording run failed"; exit 1; }
b=$("$headless" --assets "$assets" --data-dir "$work/b" --replay "$rec" 2>&1) || { echo "$b"; echo "the replay failed"; exit 1; }
grep -q "^seed 7$" "$rec" || { echo "the recording does not hold the seed"; exit 1; }
grep -q "^touch " "$rec" || { echo "the recording holds no touch"; exit 1; }
ls "$work/a/savedata" | grep -q sdata || { echo "the run saved nothing"; exit 1; }
diff -r "$work/a/savedata" "$work/b/savedata" || { echo "the save files differ"; exit 1; }
coins_a=$(echo "$a" | grep "\[Headless\] coins")
coins_b=$(echo "$b" | grep "\[Headless\] coins")
[ -n "$coins_a" ] && [ "$coins_a" = "$coins_b" ] || { echo "balances differ: '$coins_a' / '$coins_b'"; exit 1; }
echo "$coins_a" | grep -q "coins 0$" && { echo "no coin was earned in $frames frames: nothing was compared"; exit 1; }
for f in "$work"/a/*; do
  [ -f "$f" ] || continue
  case "$f" in *analytics.log|*/commit.journal-*) continue ;; esac  # time-stamped by the wall clock
  cmp "$f" "$work/b/$(basename "$f")" || { echo "$(basename "$f") differs"; exit 1; }
done

printf 'not a recording\n' > "$work/bad.rec"
"$headless" --assets "$assets" --data-dir "$work/c" --replay "$work/bad.rec" 2>"$work/bad.err"
[ $? -eq 2 ] && grep -q "bad.rec: line 1: not a recording" "$work/bad.err" || { cat "$work/bad.err"; echo "a broken recording was not refused"; exit 1; }
sed 's/^content .*/content 0123456789abcdef/' "$rec" > "$work/other.rec"
"$headless" --assets "$assets" --data-dir "$work/c" --replay "$work/other.rec" 2>"$work/other.err"
[ $? -eq 2 ] && grep -q "was made with other content" "$work/other.err" || { cat "$work/other.err"; echo "a foreign recording was not refused"; exit 1; }
echo "$coins_a in both runs; every save file equal"
