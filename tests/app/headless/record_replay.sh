#!/bin/sh
# Records autoplay through level 1 (at most FRAMES frames) on a 720 x 1280 screen, replays the recording (on the runner's
# own 540 x 960 default, which the recording's screen replaces) on a fresh data folder and compares
# every save file and the coin balance; then checks that broken, cut, altered, foreign and hostile
# recordings exit 2 with a message.
# Usage: record_replay.sh HEADLESS ASSETS WORK_DIR FRAMES
headless=$1 assets=$2 work=$3 frames=$4
rm -rf "$work" && mkdir -p "$work"
rec="$work/run.rec"
a=$("$headless" --assets "$assets" --data-dir "$work/a" --autoplay --seed 7 --frames "$frames" \
  --levels 1 --width 720 --height 1280 --record "$rec" 2>&1) || {
  echo "$a"; echo "the recording run failed"; exit 1; }
b=$("$headless" --assets "$assets" --data-dir "$work/b" --replay "$rec" 2>&1) || { echo "$b"; echo "the replay failed"; exit 1; }
grep -q "^seed 7$" "$rec" || { echo "the recording does not hold the seed"; exit 1; }
grep -q "^touch " "$rec" || { echo "the recording holds no touch"; exit 1; }
grep -q "^screen 720 1280 " "$rec" || { echo "the recording does not hold the screen"; exit 1; }
ls "$work/a/savedata" | grep -q sdata || { echo "the run saved nothing"; exit 1; }
# The level's end is reached through a tap on a button: where the screens differ, that is what goes astray.
echo "$a" | grep -q "\[Headless\] saved level 2" || { echo "level 1 was not cleared in $frames frames"; exit 1; }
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
# A recording made with other content (the test fixture's): whole, but foreign.
"$headless" --assets "$(dirname "$0")/fixtures/good" --data-dir "$work/o" --frames 5 --record "$work/other.rec" >/dev/null 2>&1 ||
  { echo "the fixture run failed"; exit 1; }
"$headless" --assets "$assets" --data-dir "$work/c" --replay "$work/other.rec" 2>"$work/other.err"
[ $? -eq 2 ] && grep -q "was made with other content" "$work/other.err" || { cat "$work/other.err"; echo "a foreign recording was not refused"; exit 1; }
# Exit 2 and the message, within a time limit (a FIFO must not block).
refused() {  # refused NAME FILE EXPECTED-TEXT
  timeout 60 "$headless" --assets "$assets" --data-dir "$work/c" --replay "$2" 2>"$work/$1.err"
  [ $? -eq 2 ] && grep -q "$3" "$work/$1.err" || { cat "$work/$1.err"; echo "$1: not refused with '$3'"; exit 1; }
}
size=$(wc -c < "$rec")
head -c $((size * 2 / 5)) "$rec" > "$work/cut-mid-line.rec"
head -n 20 "$rec" > "$work/cut-at-line.rec"
refused cut-mid-line "$work/cut-mid-line.rec" "cut short"
refused cut-at-line "$work/cut-at-line.rec" "cut short"
awk '/^touch / && !done { $5 = $5 + 1; done = 1 } { print }' "$rec" > "$work/altered.rec"
refused altered "$work/altered.rec" "altered or damaged: the checksum"
mkfifo "$work/fifo.rec"
refused fifo "$work/fifo.rec" "is a FIFO, not a regular file"
refused zero /dev/zero "is a character device, not a regular file"
echo "$coins_a in both runs; every save file equal"
