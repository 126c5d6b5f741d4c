#!/usr/bin/env bash
# Installs what is missing, builds tessel, and runs every test with ctest: in a release build on
# Qt 5, in a release build on Qt 6 (e2e included, benchmarks not built) and with AddressSanitizer
# and UndefinedBehaviorSanitizer on Qt 5 (leak checks on); then builds the fuzz targets with clang
# and runs each over its seeds and regression inputs. Each build and test run reports its time.
#
#   scripts/test.sh [--no-sanitize]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sanitize=1
for arg in "$@"; do
  case "$arg" in
    --no-sanitize) sanitize=0 ;;
    *) echo "usage: scripts/test.sh [--no-sanitize]" >&2; exit 2 ;;
  esac
done

scripts/setup.sh

jobs=$(nproc)
TIMEFORMAT="time: %R s wall, %U s user, %S s sys"
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  echo "build $dir"
  time ninja -C "$dir"
  echo "ctest $dir"
  time ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

# Only what the fuzz targets need is built; scripts/fuzz.sh runs one target for real.
run_fuzz_corpora() {
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSEL_FUZZ=ON -DTESSEL_BUILD_BENCH=OFF
  ninja -C build/fuzz fuzz_targets
  ctest --test-dir build/fuzz --output-on-failure -j "$jobs" --timeout 300 -L fuzz
}

run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build/qt6 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_QT_MAJOR=6 -DTESSEL_BUILD_BENCH=OFF

if [ "$sanitize" = 1 ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp:print_suppressions=0
  run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTESSEL_SANITIZE=ON \
    -DTESSEL_BUILD_SX=OFF -DTESSEL_BUILD_BENCH=OFF
  run_fuzz_corpora
fi
