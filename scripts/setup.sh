#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running tessel need on Qt 5 and on
# Qt 6, only when one is missing, so a machine that already has them is left alone. --packaging
# adds what scripts/package.sh needs to build and lint the Debian packages.
#
#   scripts/setup.sh [--packaging]
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  qtbase5-dev libxcb1-dev libqt5svg5-dev qtwebengine5-dev libqt5webchannel5-dev qttools5-dev qttools5-dev-tools
  qt6-base-dev qt6-svg-dev qt6-webengine-dev qt6-webchannel-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools libqt6opengl6-dev
  libjsoncpp-dev libixion-dev libboost-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
  python3 node-typescript
  # groff checks sx's manual page.
  groff-base
  # sx's office formula engine (--formula-engine calc): the office without its GUI, and the SDK
  # whose cppumaker generates the C++ UNO headers from the office's type libraries.
  libreoffice-calc-nogui libreoffice-dev
)
for arg in "$@"; do
  case "$arg" in
    --packaging) packages+=(dpkg-dev lintian) ;;
    *) echo "usage: scripts/setup.sh [--packaging]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
