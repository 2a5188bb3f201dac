#!/usr/bin/env bash
# Builds the browser version (build/web/app/web/trimlands.{js,wasm,data} and index.html) with
# Emscripten. Installs what it needs from Debian first; Bullet is built from Debian's source
# package once and kept under build/web-deps (delete that folder to rebuild it).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="${TRIMLANDS_JOBS:-$(nproc)}"
deps="$root/build/web-deps"
export NODE_PATH=/usr/share/nodejs  # Emscripten's optimiser needs acorn, installed there by Debian

packages=(emscripten chromium libstb-dev fonts-dejavu-core cmake ninja-build dpkg-dev
  libfmt-dev nlohmann-json3-dev libglm-dev libcli11-dev)
scripts/deps.sh "${packages[@]}"

# Bullet's sources, through a private source list so that the machine's lists stay as they are.
bullet_install="$deps/bullet-install"
if [ ! -f "$bullet_install/lib/libBulletDynamics.a" ]; then
  mkdir -p "$deps/apt/lists/partial" "$deps/src"
  uris=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  signed=$(awk '/^Signed-By:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  cat >"$deps/apt/bullet.sources" <<SRC
Types: deb-src
URIs: ${uris:-http://deb.debian.org/debian}
Suites: bookworm
Components: main
Signed-By: ${signed:-/usr/share/keyrings/debian-archive-keyring.gpg}
SRC
  apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$deps/apt"
    -o "Dir::State::Lists=$deps/apt/lists" -o Debug::NoLocking=1)
  if ! ls "$deps"/src/bullet-*/src/btBulletDynamicsCommon.h >/dev/null 2>&1; then
    apt-get "${apt_opts[@]}" update -qq
    (cd "$deps/src" && apt-get "${apt_opts[@]}" source -qq --download-only bullet)
    (cd "$deps/src" && dpkg-source --no-check -x bullet_*.dsc >/dev/null)
  fi
  bullet_src=$(ls -d "$deps"/src/bullet-*/ | head -1)
  start=$(date +%s)
  emcmake cmake -S "$bullet_src" -B "$deps/bullet-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$bullet_install" -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
    -DBUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$deps/bullet-build" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$bullet_install/lib" "$bullet_install/include"
  find "$deps/bullet-build" -name 'lib*.a' -exec cp {} "$bullet_install/lib/" \;
  (cd "$bullet_src/src" && find . -name '*.h' -exec cp --parents {} "$bullet_install/include/" \;)
  echo "Bullet built with emcc in $(( $(date +%s) - start )) s"
fi

cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
