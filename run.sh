#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game at the saved level: a window when a display
# is present, otherwise a headless autoplay of the saved level. Extra arguments go to the program.
# ./run.sh --web [--lan] [--port N]: builds the browser version and serves it, printing the address.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--web" ]; then
  shift
  scripts/web-build.sh
  exec python3 scripts/web-serve.py "$@"
fi
scripts/deps.sh
# Only what the game needs: the tests and benchmarks are ./test.sh's.
targets=(trimlands-headless)
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then targets+=(trimlands); fi
echo "Building the game (the first time takes a few minutes)..."
log=$(mktemp)
if ! scripts/build.sh default "${targets[@]}" >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  exit 1
fi
rm -f "$log"
echo "How to play: press and drag anywhere to steer the vehicle; cut hair, sell it at the barber shop, pay to open the next piece. Escape pauses."
if [ -x build/default/app/desktop/trimlands ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  # Build index 0 starts the game, which switches to the saved level; --scene scenes/Demo.json
  # opens the demo scene instead.
  exec build/default/app/desktop/trimlands --assets assets "$@"
fi
exec build/default/app/headless/trimlands-headless --assets assets --autoplay --levels 1 --frames 150000 "$@"
