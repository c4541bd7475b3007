#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds the game, its
# demo campaign, the tests and the benchmarks into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake pkg-config xvfb xauth xfonts-base mesa-utils libgl1-mesa-dri libglu1-mesa-dev
  libglfw3-dev libsdl2-dev libsdl2-mixer-dev libbullet-dev libpugixml-dev libstb-dev libfreetype-dev
  fonts-dejavu-core xdotool imagemagick x11-apps x11-utils clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev dpkg-dev desktop-file-utils time)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
