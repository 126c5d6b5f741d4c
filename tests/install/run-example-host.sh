#!/usr/bin/env bash
# Configures and builds examples/host against the staged package alone, then runs it under
# xvfb-run on the installed module and checks what its page saw.
#
#   run-example-host.sh STAGE SOURCE BUILD XVFB_RUN NINJA
set -euo pipefail
stage=$1 source=$2 build=$3 xvfb=$4 ninja=$5

cmake -S "$source" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
cmake --build "$build"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
flags=--disable-gpu
[ "$(id -u)" != 0 ] || flags="$flags --no-sandbox"
output=$(env -u DISPLAY -u QT_QPA_PLATFORM QTWEBENGINE_CHROMIUM_FLAGS="$flags" \
  XDG_RUNTIME_DIR="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
  XDG_CONFIG_HOME="$scratch/config" \
  "$xvfb" -a -s "-screen 0 800x600x24" "$build/example_host" 2>"$scratch/stderr") && status=0 ||
  status=$?
if [ "$status" != 0 ]; then
  echo "$output"; cat "$scratch/stderr" >&2; echo "FAIL: example_host exited with $status" >&2; exit 1
fi
echo "$output"
# The module answered, the object was made and bound its functions, and the example's page
# called test() and a setting round trip through its bridge and showed the answers.
for line in accept=100 extension=created functions=28 test=OK setting=42 page=done; do
  grep -qx "$line" <<<"$output" || { cat "$scratch/stderr" >&2; echo "FAIL: no $line" >&2; exit 1; }
done
