#!/usr/bin/env bash
# Runs the Windows program (the installer's folder, build-windows/dist/Corvane)
# under wine on an Xvfb display of its own against the demo server, and saves
# screenshots for review:
#   bash tools/windows/screens.sh [OUTDIR]       (default: build-windows/screens)
# The program runs in a wine desktop of the screen's size, whose task bar holds
# the notification area as Windows has it: the collapsed bar with the ticker,
# the expanded list, each side panel, the light theme, and the tray's menu with
# "Silenciar notificações" open, not muted and muted. The wine profile is a
# throwaway one. Needs the Windows build (tools/windows/build.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build-windows/screens}
wine_run=$PWD/build-windows/wine-run
app='build-windows\dist\Corvane\corvane.exe'
[ -x "$wine_run" ] && [ -f build-windows/dist/Corvane/corvane.exe ] \
    || { echo "screens: no Windows build; run bash tools/windows/build.sh"; exit 1; }
bash tools/install-deps.sh xvfb xdotool imagemagick
mkdir -p "$out"

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-screens.XXXXXX")
export WINEPREFIX=$work/wineprefix
wineserver=$(dirname "$(sed -n 's/^wine=//p' "$wine_run")")/wineserver
xvfb=
demo=
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    # The demo server may have ended with the wine server already.
    [ -z "$demo" ] || kill "$demo" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The screen, and the places on it where the program puts its window and
# the task bar its icon: the window's top-left corner (its shadow margin
# included) at start-up, centred at the top; the icon at the bar's right end.
W=1280
H=800
Xvfb -displayfd 3 -screen 0 ${W}x${H}x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
win_x=$(((W - 516) / 2))
win_y=8
tray_x=$((W - 11))
tray_y=$((H - 11))

shot() {
    sleep "${2:-1}"
    import -window root "$out/$1.png"
    echo "saved $out/$1.png"
}
# A click at a point of the window, in its own pixels from its top-left corner.
click() { xdotool mousemove $((win_x + $1)) $((win_y + $2)) click 1; }
# The tray's menu, then its "Silenciar notificações" entry, which opens the
# submenu (the menu stands above the icon, its entries counted from the
# screen's bottom right).
tray_menu() {
    xdotool mousemove "$tray_x" "$tray_y" click 3
    sleep 1
    xdotool mousemove $((W - 100)) $((H - 70)) mousemove $((W - 95)) $((H - 64)) click 1
}

# Windows hides the focus frame of a button clicked with the mouse until
# the keyboard is used (its keyboard cues are off); a new wine profile has
# them on.
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v UserPreferencesMask /t REG_BINARY \
    /d 1000028012000000 /f >/dev/null 2>&1

# The profile (favourites, to have events), the demo day a step every 0.7 s.
home=$work/home
mkdir -p "$home/.corvane"
printf '[\n  "Iga Swiatek",\n  "Jannik Sinner"\n]' >"$home/.corvane/watchlist.json"
"$wine_run" build-windows/bin/corvane-demo-server.exe --port 0 --step-ms 700 \
    --scenario tools/demo_day.json >"$work/server.log" 2>&1 &
demo=$!
for _ in $(seq 300); do grep -q '^listening on ' "$work/server.log" && break; sleep 0.1; done
base=$(sed -n 's/^listening on //p' "$work/server.log" | tr -d '\r')
[ -n "$base" ] || { cat "$work/server.log"; echo "screens: the demo server did not start"; exit 1; }

CORVANE_HOME=$home APPDATA=$home/AppData CORVANE_TIME_SCALE=5 \
    CORVANE_ESPN_API_BASE=$base CORVANE_365_API_BASE=$base CORVANE_365_WEB_ORIGIN=$base CORVANE_FLAGS_BASE=$base \
    "$wine_run" explorer "/desktop=corvane,${W}x${H}" "$app" >"$work/app.log" 2>&1 &

shot 01-collapsed-ticker 15
click 446 31          # expand
shot 02-expanded-list 3
click 293 31          # watchlist panel
shot 03-watchlist-panel 2
click 293 31
click 331 31          # history panel
shot 04-history-panel 2
click 331 31
click 369 31          # settings panel
shot 05-settings-panel 2
click 369 31
click 407 31          # light theme
shot 06-light-list 2
click 407 31          # dark theme again
tray_menu
shot 07-tray-menu-silence 1.5
xdotool mousemove $((W - 230)) $((H - 70)) click 1   # "Por 1 hora"
sleep 1
tray_menu
shot 08-tray-menu-muted 1.5
xdotool key Escape sleep 0.3 key Escape
xdotool mousemove "$tray_x" "$tray_y"
shot 09-tray-tooltip-muted 2.5
