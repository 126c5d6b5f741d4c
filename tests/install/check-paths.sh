#!/usr/bin/env bash
# Checks that no installed file holds a path of the machine it was built on: the source tree or
# the build folder, as UTF-8 or as UTF-16 text (QStringLiteral). Binaries are checked without
# their debug information, as packages ship them.
#
#   check-paths.sh ROOT DIR...
set -euo pipefail
root=$1; shift
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

while IFS= read -r -d '' file; do
  text=$file
  if [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then
    objcopy --strip-debug "$file" "$scratch/stripped"
    text=$scratch/stripped
  fi
  for dir in "$@"; do
    if grep -qF "$dir" "$text" || strings -el "$text" | grep -qF "$dir"; then
      fail "${file#"$root"/} holds $dir"
    fi
  done
done < <(find "$root" -type f -print0)

[ "$failures" = 0 ] && echo "paths ok"
exit $((failures > 0))
