#!/usr/bin/env bash
# Every option sx --help lists is in sx's manual page, and the page formats without warnings.
#
#   check-manual.sh SX MANUAL_PAGE
set -euo pipefail
sx=$1
page=$2
failures=0

options=$("$sx" --help | grep -o -E -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || { echo "FAIL: sx --help lists no options" >&2; exit 1; }
# The page writes a hyphen as \-.
text=$(sed 's/\\-/-/g' "$page")
for option in $options; do
  grep -q -F -e "$option" <<<"$text" || { echo "FAIL: the manual lacks $option" >&2; failures=$((failures + 1)); }
done

warnings=$(groff -z -ww -man -Tutf8 "$page" 2>&1 || true)
[ -z "$warnings" ] || { echo "FAIL: the manual formats with warnings: $warnings" >&2; failures=$((failures + 1)); }

[ "$failures" = 0 ] && echo "the manual lists all $(wc -w <<<"$options") options"
exit "$failures"
