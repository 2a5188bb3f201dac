#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs the save-file fuzzer.
#   scripts/fuzz.sh [seconds]        default: 60
# Needs clang and libFuzzer: TRIMLANDS_FUZZ=1 scripts/deps.sh installs them. New inputs the fuzzer
# finds stay in build/fuzz/corpus; a crash is written to build/fuzz/crash-* and ends the run
# with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${TRIMLANDS_JOBS:-6}"
build=build/fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRIMLANDS_FUZZ=ON -DTRIMLANDS_BUILD_BENCH=OFF -DTRIMLANDS_BUILD_DESKTOP=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" >/dev/null
cmake --build "$build" -j "$jobs" --target SaveFileFuzz

mkdir -p "$build/corpus"
# The first folder collects what the fuzzer finds; the others are read-only seeds.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" "$build/fuzz/SaveFileFuzz" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/" \
  "$build/corpus" tests/fuzz/seeds tests/framework/persistence/corpus
