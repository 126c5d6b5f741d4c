#!/bin/sh
# Usage: windows.sh SX_BINARY PAGE [ROUNDS [sx options]]: total PSS (MiB) of sx and its children,
# and sx's own RSS, after the start and after each round of a main window opened with a pane
# (PAGE) and closed again. sx runs under its own event loop, driven by its control channel.
sx=$1; page=$2; rounds=${3:-10}; shift 2; [ $# -gt 0 ] && shift
dir=$(mktemp -d)
mkfifo "$dir/in"
SX_E2E_CONTROL=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox" \
  xvfb-run -a -s "-screen 0 1400x900x24" "$sx" --settings-dir "$dir" --usage-log "$dir/u.log" \
  --exit-after 600 --open-pane "$page" "$@" <"$dir/in" 2>"$dir/log" &
exec 3>"$dir/in"
sleep 6
root=$(pgrep -n -f -- "--settings-dir $dir")
report() {
  pids="$root $(pgrep -P "$root") $(for c in $(pgrep -P "$root"); do pgrep -P "$c"; done)"
  total=0
  for p in $pids; do
    v=$(awk '/^Pss:/ {print $2}' /proc/$p/smaps_rollup 2>/dev/null); total=$((total + ${v:-0}))
  done
  rss=$(awk '/^VmRSS:/ {print $2}' /proc/$root/status)
  echo "$1: $(($total / 1024)) MiB PSS in $(echo $pids | wc -w) processes, sx RSS $(($rss / 1024)) MiB"
}
report start
i=0
while [ $i -lt "$rounds" ]; do
  i=$((i + 1))
  echo new-window >&3; sleep 1.5
  echo "open-pane $page?round=$i" >&3; sleep 2
  echo close-window >&3; sleep 1
  report "round $i"
done
if [ -n "$TRIM" ]; then
  gdb -p "$root" -batch -ex 'call (int)malloc_trim(0)' >/dev/null 2>&1
  report "after malloc_trim(0)"
fi
echo front-pages >&3; sleep 0.5
grep -a "front-pages\|failed" "$dir/log" | tail -3
echo quit >&3; exec 3>&-
wait
rm -rf "$dir"
