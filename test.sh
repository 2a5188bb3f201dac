#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
preset="${1:-default}"
scripts/build.sh "$preset"
ctest --preset "$preset"
