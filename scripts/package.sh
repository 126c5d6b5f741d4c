#!/usr/bin/env bash
# Installs what is missing, builds the Debian packages (tessel-addin, libsxsdk1, libsxsdk-dev,
# sx) into build/package (build/package-qt6 with --qt 6), checks their layout unpacked in a
# scratch root, and runs lintian.
#
#   scripts/package.sh [--qt 5|6]
set -euo pipefail

qt=5
while [ $# -gt 0 ]; do
  case "$1" in
    --qt) qt=${2:-}; shift 2 || { echo "package.sh: --qt needs 5 or 6" >&2; exit 2; } ;;
    *) echo "usage: scripts/package.sh [--qt 5|6]" >&2; exit 2 ;;
  esac
done
case "$qt" in
  5) build=build/package ;;
  6) build=build/package-qt6 ;;
  *) echo "package.sh: --qt takes 5 or 6, not '$qt'" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh --packaging
jobs=${TESSEL_JOBS:-$(nproc)}

# Debian's build flags, as its packages are built: hardening (fortify, stack protector, relro,
# bind now) and the source folder mapped out of the debug information. CMake reads no CPPFLAGS.
buildflags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cxxflags="$(buildflags CPPFLAGS) $(buildflags CXXFLAGS)"
ldflags=$(buildflags LDFLAGS)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DTESSEL_PACKAGE_DEB=ON -DTESSEL_BUILD_BENCH=OFF -DTESSEL_QT_MAJOR="$qt" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags"
ninja -C "$build" -j "$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
tests/install/check-deb.sh "$build"

# Errors fail the build; warnings are shown.
lintian --fail-on error "$build"/*.deb
