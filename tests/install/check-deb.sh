#!/usr/bin/env bash
# Unpacks the built Debian packages in a scratch root (dpkg -x) and checks what each holds: the
# module with its data off the linker's path, the versioned runtime libraries, the development
# files, sx, and in each the copyright and changelog; shlibs and computed dependencies; no path
# of the build machine.
#
#   check-deb.sh BUILD_DIR
set -euo pipefail
build=$1
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib=usr/lib/$arch
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

deb_of() {
  local found
  found=$(ls "$build/$1"_*.deb 2>/dev/null | head -n 1)
  [ -n "$found" ] || { fail "no $1 package in $build"; return 1; }
  echo "$found"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# package: files it must hold, then "!" and files it must not hold.
check() {
  local package=$1; shift
  local deb
  deb=$(deb_of "$package") || return 0
  local into=$scratch/$package
  dpkg -x "$deb" "$into"
  local expect=1
  # A development link points into the runtime package, so it dangles in this root alone.
  for path in usr/share/doc/"$package"/copyright usr/share/doc/"$package"/changelog.Debian.gz "$@"; do
    if [ "$path" = "!" ]; then expect=0; continue; fi
    if [ "$expect" = 1 ]; then
      [ -e "$into/$path" ] || [ -L "$into/$path" ] || fail "$package lacks $path"
    else
      [ ! -e "$into/$path" ] && [ ! -L "$into/$path" ] || fail "$package holds $path"
    fi
  done
}

check tessel-addin "$lib/tessel/libtessel.so" "$lib/tessel/resource/theme/tesselwidget.kuip" \
  ! "$lib/libtessel.so" "$lib/libsxsdk.so.1" usr/include
check libsxsdk1 "$lib/libsxsdk.so.1" "$lib/libtsplatform.so.1" \
  ! "$lib/libsxsdk.so" "$lib/libtsplatform.so" usr/include
check libsxsdk-dev "$lib/libsxsdk.so" "$lib/libtsplatform.so" usr/include/tessel/host/base/TesselModule.h \
  usr/include/tessel/platform/OleAuto.h "$lib/cmake/Tessel/TesselConfig.cmake" \
  "$lib/cmake/Tessel/TesselConfigVersion.cmake" "$lib/pkgconfig/sxsdk.pc" \
  ! "$lib/libsxsdk.so.1.0.0.1"
if ls "$build"/sx_*.deb >/dev/null 2>&1; then
  check sx usr/bin/sx usr/share/man/man1/sx.1.gz usr/share/sx/examples/miniprogram/index.html \
    ! "$lib/tessel/libtessel.so"
fi

# The development package needs the runtime and Qt's development files, what its headers include.
if deb=$(deb_of libsxsdk-dev); then
  for needed in $(dpkg-deb -f "$deb" Depends | sed 's/([^)]*)//g' | tr -d ' ' | tr ',' ' '); do
    [[ $needed =~ ^(libsxsdk1|qtbase5-dev|qt6-base-dev)$ ]] || fail "libsxsdk-dev depends on $needed"
  done
fi

# The runtime announces its soname; the module's dependencies were computed, not only listed.
if deb=$(deb_of libsxsdk1); then
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs 2>/dev/null | grep -q '^libsxsdk 1 libsxsdk1' ||
    fail "libsxsdk1 has no shlibs entry for libsxsdk.so.1"
fi
if deb=$(deb_of tessel-addin); then
  depends=$(dpkg-deb -f "$deb" Depends)
  # The Qt widgets library of whichever major version the module was built against.
  for needed in libsxsdk1 'libqt(5widgets5|6widgets6)' libc6; do
    grep -Eq "$needed" <<<"$depends" || fail "tessel-addin does not depend on $needed ($depends)"
  done
fi

# Each package has a synopsis of its own, and its long description is wrapped text: a line with
# two leading spaces would be shown verbatim.
synopses=
for deb in "$build"/*.deb; do
  description=$(dpkg-deb -f "$deb" Description)
  synopsis=$(head -n 1 <<<"$description")
  name=$(dpkg-deb -f "$deb" Package)
  if grep -qxF "$synopsis" <<<"$synopses"; then
    fail "$name has the synopsis of another package: $synopsis"
  fi
  synopses+=$synopsis$'\n'
  ! tail -n +2 <<<"$description" | grep -q '^  ' || fail "$name's description has verbatim lines"
done

# Every binary was linked with Debian's hardening flags: relocations read-only and bound at load.
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
  dynamic=$(readelf -d "$file")
  grep -Eq '\(FLAGS_1\).* NOW' <<<"$dynamic" || fail "${file#"$scratch"/} is not bound at load (-z now)"
  readelf -lW "$file" | grep -q GNU_RELRO || fail "${file#"$scratch"/} has no RELRO segment"
done < <(find "$scratch" -type f -print0)

# No file of a package names the tree it was built from.
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
for root in "$scratch"/*/; do
  "$(dirname "$0")/check-paths.sh" "${root%/}" "$source" "$(cd "$build" && pwd)" >/dev/null ||
    fail "$(basename "$root") holds a path of the build machine"
done

[ "$failures" = 0 ] && echo "packages ok"
exit $((failures > 0))
