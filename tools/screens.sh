#!/usr/bin/env bash
# Runs the real app under Xvfb against the demo server and saves screenshots
# of the real window at chosen moments, for review:
#   bash tools/screens.sh [OUTDIR]        (default: build/screens)
# Collapsed bar with the ticker, expanded list, a banner, each side panel.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screens}
mkdir -p "$out"

bash tools/install-deps.sh xvfb xdotool imagemagick
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target corvane corvane-demo-server

work=$(mktemp -d)
display=:$((90 + RANDOM % 9))
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

./build/bin/corvane-demo-server --port 0 --step-ms 700 >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q '^listening on ' "$work/server.log" && break; sleep 0.1; done
base=$(sed -n 's/^listening on //p' "$work/server.log")

mkdir -p "$work/home/.corvane"
printf '[\n  "Iga Swiatek",\n  "Jannik Sinner"\n]' >"$work/home/.corvane/watchlist.json"
HOME="$work/home" APPDATA="$work/home/AppData" CORVANE_TIME_SCALE=5 \
CORVANE_ESPN_API_BASE="$base" CORVANE_365_API_BASE="$base" CORVANE_365_WEB_ORIGIN="$base" \
CORVANE_FLAGS_BASE="$base" ./build/bin/corvane >"$work/app.log" 2>&1 &
pids+=($!)

shot() { sleep "${2:-1}"; import -window root "$out/$1.png"; echo "saved $out/$1.png"; }
window() {
    xdotool search --onlyvisible --class corvane 2>/dev/null | head -1
}
# Clicks at a point given relative to the window's top-left corner.
click() {
    local id x y
    id=$(window)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1
}

for _ in $(seq 50); do [ -n "$(window)" ] && break; sleep 0.2; done
shot 01-collapsed-ticker 6
click 446 31          # expand
shot 02-expanded-list 3
shot 03-banner 8
click 293 31          # watchlist panel
shot 04-watchlist-panel 2
click 293 31
click 331 31          # history panel
shot 05-history-panel 2
click 331 31
click 369 31          # settings panel
shot 06-settings-panel 2
