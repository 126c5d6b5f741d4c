#!/usr/bin/env bash
# Checks a staged install: the module in its own folder with its data, the versioned SDK and
# platform libraries, headers, the CMake package, and a pkg-config file a program compiles with.
#
#   check-layout.sh STAGE LIBDIR MODULEDIR VERSION LINK_PROBE(0|1)
set -euo pipefail
stage=$1 libdir=$2 moduledir=$3 version=$4 link_probe=$5
major=${version%%.*}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for file in \
    "$moduledir/libtessel.so" \
    "$moduledir/resource/theme/tesselwidget.kuip" \
    "$libdir/libsxsdk.so.$major" "$libdir/libtsplatform.so.$major" \
    "$libdir/libsxsdk.so" "$libdir/libtsplatform.so" \
    include/tessel/host/base/TesselModule.h include/tessel/host/js/HostJsCore.h \
    include/tessel/platform/OleAuto.h \
    "$libdir/cmake/Tessel/TesselConfig.cmake" "$libdir/cmake/Tessel/TesselConfigVersion.cmake" \
    "$libdir/pkgconfig/sxsdk.pc"; do
  [ -e "$stage/$file" ] || fail "$file is missing"
done
# The module is loaded by path, never linked: it stays off the linker's path.
[ ! -e "$stage/$libdir/libtessel.so" ] || fail "libtessel.so is on the linker path"
# Private headers stay in the tree.
[ ! -e "$stage/include/tessel/platform/OleAutoPrivate.h" ] || fail "a private header is installed"

# A module, as CMake and the loader know one: no soname, and nothing for a host to link.
grep -q '^add_library(Tessel::module MODULE IMPORTED)$' "$stage/$libdir/cmake/Tessel/TesselTargets.cmake" ||
  fail "Tessel::module is not a module library"
! readelf -d "$stage/$moduledir/libtessel.so" | grep -q '(SONAME)' || fail "libtessel.so has a soname"

for lib in sxsdk tsplatform; do
  soname=$(readelf -d "$stage/$libdir/lib$lib.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$lib.so.$major" ] || fail "lib$lib.so has soname '$soname'"
done

export PKG_CONFIG_PATH=$stage/$libdir/pkgconfig
[ "$(pkg-config --modversion sxsdk)" = "$version" ] || fail "sxsdk.pc has another version"
includedir=$(pkg-config --variable=includedir sxsdk)
[ -f "$includedir/tessel/host/base/HostRuntime.h" ] || fail "sxsdk.pc's includedir is $includedir"
moduledir_pc=$(pkg-config --variable=moduledir sxsdk)
[ -f "$moduledir_pc/libtessel.so" ] || fail "sxsdk.pc's moduledir is $moduledir_pc"

# A host is given what the installed headers include, the SDK and Qt, and nothing the SDK's
# sources use alone: each module sxsdk.pc requires is Qt's, each library the CMake targets pass
# on is Tessel's or Qt's.
for required in $(pkg-config --print-requires sxsdk | awk '{ print $1 }'); do
  [[ $required == Qt[56]* ]] || fail "sxsdk.pc requires $required"
done
targets=$stage/$libdir/cmake/Tessel/TesselTargets.cmake
for library in $(sed -n 's/^ *INTERFACE_LINK_LIBRARIES "\(.*\)"$/\1/p' "$targets" | tr ';' ' '); do
  [[ $library =~ ^(Tessel|Qt[56]):: ]] || fail "the CMake package passes $library on to hosts"
done

if [ "$link_probe" = 1 ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  cat > "$scratch/probe.cpp" <<'CPP'
#include "host/base/HostRuntime.h"
#include "host/base/TesselModule.h"
int main() { return HostRuntime::instance() == nullptr && tessel::module::kFileName[0] ? 0 : 1; }
CPP
  # shellcheck disable=SC2046
  if c++ -std=c++17 -fPIC "$scratch/probe.cpp" -o "$scratch/probe" $(pkg-config --cflags --libs sxsdk); then
    LD_LIBRARY_PATH=$stage/$libdir "$scratch/probe" || fail "a program linked through sxsdk.pc fails"
  else
    fail "a program does not build with sxsdk.pc"
  fi
fi

[ "$failures" = 0 ] && echo "layout ok"
exit $((failures > 0))
