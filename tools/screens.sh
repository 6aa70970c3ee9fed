#!/usr/bin/env bash
# Runs the real app under Xvfb against the demo server and saves screenshots
# of the real window at chosen moments, for review:
#   bash tools/screens.sh [OUTDIR]        (default: build/screens)
# The demo day: collapsed bar with the ticker, the date bar right after
# expanding, the expanded list, a banner, each side panel, the light theme,
# an empty day. A day of doubles pairs with long names, in both themes. The
# demo day docked at the top: the bar at rest, revealed under the pointer,
# and expanded. The Grand Slam day of the captured scoreboard (when
# ../shared/fixtures is there). The demo day again on a screen at 200 %.
# It fails when an expanded window is not wholly on the screen (a docked
# one: its content).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screens}
mkdir -p "$out"

bash tools/install-deps.sh xvfb xdotool imagemagick
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target corvane corvane-demo-server corvane-grand-slam-server

work=$(mktemp -d)
pids=()
day_pids=()
cleanup() {
    for p in "${day_pids[@]}" "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

shot() { sleep "${2:-1}"; import -window root "$out/$1.png"; echo "saved $out/$1.png"; }
window() {
    xdotool search --onlyvisible --class corvane 2>/dev/null | head -1
}
# The window's scale: clicks are given in the window's own pixels at 100 %.
scale=1
# The expanded window must lie on the screen, its shadow margin too; a
# docked one is flush with its edge, so there only its content, inside the
# margin (on_screen NAME content). A window placed past an edge fails the run
# instead of showing only in a picture. The window is the largest one of the
# app's (a tooltip is one too).
off_screen=()
on_screen() {
    local id margin=0 root_w root_h X Y WIDTH HEIGHT SCREEN WINDOW
    [ "${2:-}" = content ] && margin=$((8 * scale))
    id=$(xdotool search --onlyvisible --class corvane 2>/dev/null | while read -r w; do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        echo "$((WIDTH * HEIGHT)) $w"
    done | sort -n | tail -1 | cut -d' ' -f2) || true
    if [ -z "$id" ]; then
        off_screen+=("$1: no window")
        echo "off screen: ${off_screen[-1]}" >&2
        return
    fi
    eval "$(xdotool getwindowgeometry --shell "$id")"
    read -r root_w root_h < <(xdotool getdisplaygeometry)
    if [ $((X + margin)) -lt 0 ] || [ $((Y + margin)) -lt 0 ] ||
        [ $((X + WIDTH - margin)) -gt "$root_w" ] || [ $((Y + HEIGHT - margin)) -gt "$root_h" ]; then
        off_screen+=("$1: ${WIDTH}x${HEIGHT} at $X,$Y on ${root_w}x${root_h}")
        echo "off screen: ${off_screen[-1]}" >&2
    fi
}
# Clicks at a point given relative to the window's top-left corner.
click() {
    local id x y
    id=$(window)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + $1 * scale)) $((Y + $2 * scale)) click 1
}

# Starts the demo server with a scenario (or the Grand Slam server with
# "grand-slam") and the app against it, in a fresh profile; further
# arguments are set in the app's environment. $SETTINGS, when set, is the
# profile's settings file.
start_day() {
    local scenario=$1
    shift
    local home="$work/home-$RANDOM"
    : >"$work/server.log"
    if [ "$scenario" = grand-slam ]; then
        ./build/bin/corvane-grand-slam-server \
            ../shared/fixtures/espn/atp-scoreboard-2025-06-01-roland-garros-full.json 2025-06-01 --live 4 \
            >"$work/server.log" 2>&1 &
    else
        ./build/bin/corvane-demo-server --port 0 --step-ms 700 --scenario "$scenario" >"$work/server.log" 2>&1 &
    fi
    day_pids=($!)
    for _ in $(seq 50); do grep -q '^listening on ' "$work/server.log" && break; sleep 0.1; done
    local base
    base=$(sed -n 's/^listening on //p' "$work/server.log")

    mkdir -p "$home/.corvane"
    printf '[\n  "Iga Swiatek",\n  "Jannik Sinner"\n]' >"$home/.corvane/watchlist.json"
    if [ -n "${SETTINGS:-}" ]; then printf '%s' "$SETTINGS" >"$home/.corvane/settings.json"; fi
    env "$@" HOME="$home" APPDATA="$home/AppData" CORVANE_HOME="$home" CORVANE_TIME_SCALE=5 \
        CORVANE_ESPN_API_BASE="$base" CORVANE_365_API_BASE="$base" CORVANE_365_WEB_ORIGIN="$base" \
        CORVANE_FLAGS_BASE="$base" ./build/bin/corvane >"$work/app.log" 2>&1 &
    day_pids+=($!)
    for _ in $(seq 50); do [ -n "$(window)" ] && break; sleep 0.2; done
}
stop_day() {
    for p in "${day_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${day_pids[@]}"; do wait "$p" 2>/dev/null || true; done
    day_pids=()
    for _ in $(seq 50); do [ -z "$(window)" ] && break; sleep 0.1; done
}

start_day tools/demo_day.json
shot 01-collapsed-ticker 8
click 446 31          # expand
shot 02-date-bar-after-expand 0.3
shot 03-expanded-list 3
on_screen 03-expanded-list
shot 04-banner 8
click 293 31          # watchlist panel
shot 05-watchlist-panel 2
click 293 31
click 331 31          # history panel
shot 06-history-panel 2
click 331 31
click 369 31          # settings panel
shot 07-settings-panel 2
click 369 31
click 407 31          # light theme
shot 08-light-list 2
click 69 154          # an earlier day of the date bar, without matches
shot 09-light-empty-day 4
click 407 31          # dark theme again
shot 10-dark-empty-day 1
stop_day

start_day tools/demo_long_names.json
click 446 31          # expand
shot 11-long-names-dark 4
on_screen 11-long-names-dark
click 407 31          # light theme
shot 12-long-names-light 2
stop_day

SETTINGS='{
  "auto_hide_mode": "top"
}' start_day tools/demo_day.json
shot 14-docked-at-rest 6
eval "$(xdotool getwindowgeometry --shell "$(window)")"
xdotool mousemove $((X + 258)) 4   # onto the strip left on screen
shot 15-docked-revealed 1
click 446 31          # expand, from the revealed bar
shot 16-docked-expanded 3
on_screen 16-docked-expanded content
stop_day

if [ -f ../shared/fixtures/espn/atp-scoreboard-2025-06-01-roland-garros-full.json ]; then
    start_day grand-slam
    click 446 31      # expand
    shot 17-grand-slam-day 6
    on_screen 17-grand-slam-day
    stop_day
fi

scale=2
start_day tools/demo_day.json QT_SCALE_FACTOR=2
click 446 31          # expand
shot 13-expanded-list-200 4
on_screen 13-expanded-list-200

if [ ${#off_screen[@]} -gt 0 ]; then
    printf 'screens.sh: a window off its screen: %s\n' "${off_screen[@]}" >&2
    exit 1
fi
