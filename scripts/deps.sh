#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, or those named on the command
# line (scripts/deps.sh emscripten chromium ...). Quiet when all are present.
set -euo pipefail
if [ $# -gt 0 ]; then
  packages=("$@")
else
  packages=(build-essential cmake ninja-build pkg-config
    libbullet-dev libsdl2-dev libepoxy-dev libgl1-mesa-dri xvfb xauth libsdl2-ttf-dev
    fonts-dejavu-core libstb-dev libpng-dev libfmt-dev nlohmann-json3-dev libcli11-dev libglm-dev
    libgtest-dev libgmock-dev libbenchmark-dev libopenal-dev libsndfile1-dev)
  if [ "${TRIMLANDS_FUZZ:-0}" = 1 ]; then packages+=(clang libclang-rt-14-dev); fi
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq || true
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
