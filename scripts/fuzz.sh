#!/usr/bin/env bash
# Builds the fuzz targets with clang (build/fuzz) and runs one of them for real.
#
#   scripts/fuzz.sh TARGET MINUTES [LIBFUZZER-OPTION...]
#
# TARGET is a name of tests/fuzz (page_call, page_sequence, formula, csv, profile, options,
# json_params, variant, utf, version). New inputs go to build/fuzz/corpus/TARGET, beside the
# seeds and the regression inputs of tests/fuzz, which stay as they are; a failing input is
# written to build/fuzz/artifacts/TARGET/. A dictionary tests/fuzz/TARGET.dict is used when there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ $# -lt 2 ] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET MINUTES [LIBFUZZER-OPTION...]" >&2
  exit 2
fi
target=$1
minutes=$2
shift 2

scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSEL_FUZZ=ON -DTESSEL_BUILD_BENCH=OFF >/dev/null
ninja -C build/fuzz "fuzz_$target"

work=build/fuzz/corpus/$target
artifacts=build/fuzz/artifacts/$target
mkdir -p "$work" "$artifacts"
inputs=("$work" "tests/fuzz/corpus/$target")
if [ -d "tests/fuzz/regressions/$target" ]; then inputs+=("tests/fuzz/regressions/$target"); fi
options=()
if [ -f "tests/fuzz/$target.dict" ]; then options+=("-dict=tests/fuzz/$target.dict"); fi

export QT_QPA_PLATFORM=offscreen
exec "build/fuzz/bin/fuzz_$target" -max_total_time=$((minutes * 60)) -timeout=10 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/" "${options[@]}" "$@" \
  "${inputs[@]}"
