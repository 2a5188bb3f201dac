#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz, AddressSanitizer + UBSan) and runs each in turn:
# save files, preference files, scene and template files, input recordings, audio clips.
#   scripts/fuzz.sh [seconds per target] [target...]     default: 60, all targets
# Needs clang and libFuzzer: TRIMLANDS_FUZZ=1 scripts/deps.sh installs them. New inputs the fuzzer
# finds stay in build/fuzz/corpus/<target>; a crash is written to build/fuzz/crash-* and ends the
# run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(SaveFileFuzz PrefsFileFuzz SceneFileFuzz RecordingFuzz AudioClipFuzz)
jobs="${TRIMLANDS_JOBS:-6}"
build=build/fuzz
sanitizers="address,undefined"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRIMLANDS_FUZZ=ON -DTRIMLANDS_BUILD_BENCH=OFF -DTRIMLANDS_BUILD_DESKTOP=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitizers -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=$sanitizers" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# The first folder collects what the fuzzer finds; the others are read-only seeds.
seeds() {
  case "$1" in
    SaveFileFuzz) echo tests/fuzz/seeds tests/framework/persistence/corpus ;;
    PrefsFileFuzz) echo tests/fuzz/prefs-seeds ;;
    SceneFileFuzz) echo tests/fuzz/scene-seeds assets/scenes assets/templates tests/app/headless/fixtures ;;
    RecordingFuzz) echo tests/fuzz/recording-seeds ;;
    AudioClipFuzz) echo tests/fuzz/audio-seeds assets/Audio ;;
  esac
}
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/fuzz/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  echo "== $target ($seconds s)"
  # shellcheck disable=SC2046
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/" "$build/corpus/$target" $(seeds "$target")
done
