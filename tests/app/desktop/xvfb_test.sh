#!/bin/sh
# Runs a window test under a virtual X server. Exits 77, which CTest counts as skipped, only when
# no X server can be started here; any other failure is the test's own.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (the xvfb and xauth packages), so no X server can be started"
  exit 77
fi
screen="-screen 0 1280x1024x24"
if ! xvfb-run -a -s "$screen" true >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run could not start an X server"
  exit 77
fi
exec xvfb-run -a -s "$screen" "$@"
