#!/bin/sh
# The bot plays every level, one launch per level on one data folder: each launch must resume at
# the level the previous one saved, read every save back (no first-launch reset), clear its level
# within the frame budget, and after the last level the game must start again at level 1.
# Usage: autoplay_levels.sh HEADLESS ASSETS DATA_DIR LEVELS FRAME_BUDGET
headless=$1 assets=$2 data=$3 levels=$4 budget=$5
rm -rf "$data"
run=1
while [ "$run" -le "$levels" ]; do
  out=$("$headless" --assets "$assets" --data-dir "$data" --autoplay --levels 1 --frames "$budget" --seed "$run" 2>&1) || {
    echo "$out"; echo "launch $run failed"; exit 1; }
  echo "$out" | grep -E "\[Autoplay\]|\[LevelManager|\[Headless\]"
  if [ "$run" -eq 1 ]; then
    # The start-up sequence: creation steps, version check, load, start camera, START_GAME, play.
    echo "$out" | tr '\n' ' ' | grep -q "ApplicationInitializer::awake.*Database::versionCheck.*Database::Awake.*StartCam::initialize\] start view.*START_GAME.*\[Autoplay\] level 1 cleared" || {
      echo "$out"; echo "launch 1: the start-up sequence is not in the log"; exit 1; }
  else
    echo "$out" | grep -q "BaseDataSO::reset" && { echo "launch $run reset the saves instead of reading them"; exit 1; }
  fi
  echo "$out" | grep -q "\[Autoplay\] level $run cleared" || { echo "launch $run: level $run was not cleared within $budget frames"; exit 1; }
  # Every level has building sites: the bot feeds them on its way.
  echo "$out" | grep -q "\[Autoplay\] level $run cleared.*, [1-9][0-9]* blocks to building sites" || {
    echo "launch $run: the bot fed no building site"; exit 1; }
  run=$((run + 1))
done
echo "$out" | grep -q "Level 1, from the start" || { echo "the last level did not lead back to level 1"; exit 1; }
out=$("$headless" --assets "$assets" --data-dir "$data" --frames 10 2>&1) || { echo "$out"; exit 1; }
echo "$out" | grep -q "\[Headless\] saved level 1" || { echo "$out"; echo "the relaunch after the last level is not at level 1"; exit 1; }
echo "all $levels levels cleared, back at level 1"
