#!/usr/bin/env bash
# Installs what is missing, builds tessel and sx, and starts sx with the sample mini program in
# the task pane. Without a display it runs under xvfb-run, writes a screenshot and quits.
#
#   scripts/demo.sh [--dark] [--seconds N] [--screenshot FILE]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
skin=light
seconds=20
screenshot=$root/build/demo/sx-demo.png
while [ $# -gt 0 ]; do
  case "$1" in
    --dark) skin=dark ;;
    --seconds) seconds=$2; shift ;;
    --screenshot) screenshot=$2; shift ;;
    *) echo "usage: scripts/demo.sh [--dark] [--seconds N] [--screenshot FILE]" >&2; exit 2 ;;
  esac
  shift
done

scripts/setup.sh
build=$root/build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C "$build" sx tessel

mkdir -p "$(dirname "$screenshot")" "$root/build/demo/settings"
flags="--disable-gpu"
if [ "$(id -u)" -eq 0 ]; then flags="$flags --no-sandbox"; fi
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-$flags}"

args=(--settings-dir "$root/build/demo/settings"
      --usage-log "$root/build/demo/usage-events.log"
      --skin "$skin" --console
      --open-pane "$root/examples/miniprogram/index.html" --pane-title "Sample")

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/sx" "${args[@]}"
fi

echo "demo: no display; running under xvfb-run for $seconds s, screenshot $screenshot"
xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$build/bin/sx" "${args[@]}" --screenshot "$screenshot" --exit-after "$seconds"
if [ -f "$screenshot" ]; then
  echo "demo: screenshot written to $screenshot"
else
  echo "demo: no screenshot was written" >&2
  exit 1
fi
