#!/usr/bin/env bash
# Checks that the SDK and the platform layer export only their API: every defined dynamic symbol,
# demangled, belongs to one of the library's own names (with its vtable, type information and
# thunks), and a few symbols every host and module uses are still there.
#
#   check-exports.sh LIBSXSDK LIBTSPLATFORM
set -euo pipefail
sxsdk=$1 tsplatform=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The library's own names after an optional "vtable for", "typeinfo for", "thunk to" and such.
of_a_class() { echo "^((typeinfo|typeinfo name|vtable) for |(non-)?virtual thunk to )?($1)"; }

exports() { nm -D --defined-only "$1" | awk '{ print $3 }' | c++filt; }

# library, pattern of its API, then symbols it must export
check() {
  local library=$1 api=$2; shift 2
  local symbols strays
  symbols=$(exports "$library")
  strays=$(grep -Ev "$api" <<<"$symbols" || true)
  [ -z "$strays" ] || fail "$(basename "$library") exports what is not its API:"$'\n'"$strays"
  for wanted in "$@"; do
    grep -qxF "$wanted" <<<"$symbols" || fail "$(basename "$library") does not export $wanted"
  done
}

check "$sxsdk" "$(of_a_class 'Host[A-Za-z]*(::|$)')" \
  'HostJsValue::HostJsValue()' 'HostJsCore::instance()' 'vtable for HostJsFunctionRegistrar' \
  'typeinfo for HostJsCore' 'HostSkin::staticMetaObject'
check "$tsplatform" \
  "$(of_a_class 'platform::|(Co(Initialize|Uninitialize)|GetFileVersionInfo(Size)?W|GetModuleFileNameW|SafeArray[A-Za-z]*|Sys[A-Za-z]*String[A-Za-z]*|Variant[A-Za-z]*|VerQueryValueW)\(')" \
  'SysAllocStringLen(char16_t const*, unsigned int)' 'VariantClear(VARIANT*)' \
  'platform::liveStringCount()'

[ "$failures" = 0 ] && echo "exports ok"
exit $((failures > 0))
