#!/usr/bin/env bash
# Configures and builds one preset (default: "default"); with target names after the preset, only
# those targets (and what they need).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
jobs="${TRIMLANDS_JOBS:-$(nproc)}"
cmake --preset "$preset" >/dev/null
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
