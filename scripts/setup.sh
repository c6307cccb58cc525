#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when any is missing.
set -euo pipefail
PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config
  libsdl2-dev libfaudio-dev libvorbis-dev libogg-dev libepoxy-dev libpng-dev libfreetype-dev
  libx11-dev libgl-dev libglx-dev
  fonts-ipafont-gothic libgl1-mesa-dri libegl-mesa0 libgl1
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev lld-14
  xvfb xauth libxtst6
  gdb elfutils
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
