#!/usr/bin/env bash
# new-miniprogram.sh writes a program whose script type-checks against the declarations (and
# fails to once it holds a wrong call), prints the command that opens it, and overwrites nothing.
#
#   new-miniprogram-test.sh SCRIPT TSC WORKDIR
set -euo pipefail
script=$1
tsc=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$script" "Loan Calc" "$work/loan")
for file in index.html main.js jsconfig.json tessel/index.d.ts tessel/extension-promise.js \
            tessel/extension-promise.d.ts; do
  [ -f "$work/loan/$file" ] || fail "no $file written"
done
grep -q -- "--open-pane http://127.0.0.1:8731/index.html --pane-title Loan\\\\ Calc" <<<"$out" ||
  fail "printed command does not open the page: $out"
grep -q "<title>Loan Calc</title>" "$work/loan/index.html" || fail "title not set"

"$tsc" -p "$work/loan/jsconfig.json" || fail "the written program does not type-check"

# The check is real: a wrong call in the script fails it.
echo "extension.msgBox(1, 2, 'a', 'b');" >> "$work/loan/main.js"
if "$tsc" -p "$work/loan/jsconfig.json" >/dev/null; then fail "a wrong call type-checked"; fi

# Nothing is overwritten, and names that would break the page or the command are refused.
before=$(cat "$work/loan/main.js")
if "$script" "Other" "$work/loan" 2>/dev/null; then fail "wrote into a folder that is not empty"; fi
[ "$(cat "$work/loan/main.js")" = "$before" ] || fail "overwrote main.js"
for bad in '' 'a<b' 'a;b' '$(x)' ' lead'; do
  if "$script" "$bad" "$work/bad" 2>/dev/null; then fail "accepted the name '$bad'"; fi
done
[ ! -e "$work/bad" ] || fail "a refused name left a folder"
echo "new-miniprogram: ok"
