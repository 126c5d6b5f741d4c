#!/usr/bin/env bash
# Installs what is missing, builds the Debian packages (tessel-addin, libsxsdk1, libsxsdk-dev,
# sx) into build/package, checks their layout unpacked in a scratch root, and runs lintian.
#
#   scripts/package.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh --packaging
build=build/package
jobs=${TESSEL_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DTESSEL_PACKAGE_DEB=ON -DTESSEL_BUILD_BENCH=OFF
ninja -C "$build" -j "$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
tests/install/check-deb.sh "$build"

# Errors fail the build; warnings are shown.
lintian --fail-on error "$build"/*.deb
