#!/bin/sh
# Usage: pss.sh SX_BINARY PAGE [sx options]: total PSS (MiB) of sx and its children 6 s after start.
sx=$1; page=$2; shift 2
dir=$(mktemp -d)
QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox" xvfb-run -a -s "-screen 0 1400x900x24" \
  "$sx" --settings-dir "$dir" --usage-log "$dir/u.log" --exit-after 10 --open-pane "$page" "$@" 2>/dev/null &
sleep 6
root=$(pgrep -n -f -- "--settings-dir $dir")
pids="$root $(pgrep -P "$root") $(for c in $(pgrep -P "$root"); do pgrep -P "$c"; done)"
total=0
for p in $pids; do
  v=$(awk '/^Pss:/ {print $2}' /proc/$p/smaps_rollup 2>/dev/null); total=$((total + ${v:-0}))
done
echo "$(($total / 1024)) MiB in $(echo $pids | wc -w) processes"
wait
rm -rf "$dir"
