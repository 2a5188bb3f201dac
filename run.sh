#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game: a window when a display is present,
# otherwise a headless autoplay of the first level. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh default
if [ -x build/default/app/desktop/trimlands ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  # Until the first level exists the window opens the demo scene; --scene picks another.
  case " $* " in
    *" --scene "*|*" --scene="*) exec build/default/app/desktop/trimlands --assets assets "$@" ;;
    *) exec build/default/app/desktop/trimlands --assets assets --scene Demo "$@" ;;
  esac
fi
exec build/default/app/headless/trimlands-headless --assets assets --autoplay "$@"
