#!/usr/bin/env bash
# Measures what Corvane costs while it runs all day: CPU with the window
# hidden, collapsed and expanded while ten matches are live, resident memory
# with a Grand Slam day loaded, memory growth over many fast refreshes, and
# the start-up time to the first frame. Prints every figure in one run.
#
#   bash bench/footprint.sh                          # about six minutes
#   FOOTPRINT_ONLY=startup bash bench/footprint.sh   # the start-up part alone
#
# Knobs (environment): BUILD_DIR (default build), CPU_WINDOW_S (60),
# REFRESHES (1000), STARTUP_RUNS (7), FOOTPRINT_ONLY (empty: everything;
# startup: only the start-up figures; cpu_expanded: only the expanded
# window's CPU and frame rate).
#
# Everything runs on 127.0.0.1 against the demo server (bench/ten_live.json:
# ten matches live for hours) or a captured Grand Slam scoreboard served as
# today's; every run gets a throwaway profile folder. The app is
# bench/footprint_driver.cpp: the program's own start-up with the window put
# in the state to measure. CPU time is utime+stime of /proc/<pid>/stat.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
window=${CPU_WINDOW_S:-60}
refreshes=${REFRESHES:-1000}
startup_runs=${STARTUP_RUNS:-7}
only=${FOOTPRINT_ONLY:-}
fixture=${CORVANE_FIXTURES_DIR:-../shared/fixtures}/espn/atp-scoreboard-2025-06-01-roland-garros-full.json

bash tools/install-deps.sh xvfb >/dev/null
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" \
    --target corvane-footprint corvane-demo-server corvane-grand-slam-server corvane-repaint-anchor >/dev/null
bin=$build/bin
work=$(mktemp -d)
pids=()
cleanup() {
    # Servers are started inside $(...): their pids come from a file.
    for p in "${pids[@]}" $(cat "$work/server.pids" 2>/dev/null); do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
hz=$(getconf CLK_TCK)

# start_server NAME COMMAND... : runs a server, prints its base URL.
start_server() {
    local log=$work/$1.log
    shift
    "$@" >"$log" 2>&1 &
    echo $! >>"$work/server.pids"
    for _ in $(seq 100); do
        grep -q '^listening on ' "$log" && break
        sleep 0.1
    done
    sed -n 's/^listening on //p' "$log"
}

# app_env BASE PROFILE : the environment of one app run.
app_env() {
    mkdir -p "$2"
    echo "HOME=$2 APPDATA=$2/appdata XDG_RUNTIME_DIR=$work/runtime CORVANE_ESPN_API_BASE=$1" \
         "CORVANE_365_API_BASE=$1 CORVANE_365_WEB_ORIGIN=$1 CORVANE_FLAGS_BASE=$1"
}

# wait_for LOG PATTERN [SECONDS]
wait_for() {
    for _ in $(seq $((${3:-30} * 10))); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "footprint: no '$2' in $1:" >&2
    cat "$1" >&2
    return 1
}

cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
lists_seen() { grep -c '^refresh ' "$1" || true; }

# measure_cpu NAME MODE DISPLAY(offscreen|xvfb) [PROGRAM ARGS...] : writes
# "<percent> <lists>" to $work/NAME.cpu; the program is the driver in MODE
# unless given.
measure_cpu() {
    local name=$1 mode=$2 display=$3 log=$work/$1.out
    shift 3
    local program=("$bin/corvane-footprint" --mode "$mode")
    [ $# -gt 0 ] && program=("$@")
    local prefix=(env QT_QPA_PLATFORM=offscreen)
    [ "$display" = xvfb ] && prefix=(xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb)
    # shellcheck disable=SC2046
    env $(app_env "$live_base" "$work/profile-$name") "${prefix[@]}" \
        "${program[@]}" >"$log" 2>"$work/$name.err" &
    local launcher=$! pid=
    trap 'kill $launcher $pid 2>/dev/null || true' EXIT
    wait_for "$log" '^ready' 60
    pid=$(sed -n 's/^pid //p' "$log")
    sleep 5 # first flags, first layouts
    local t0 l0 t1 l1
    t0=$(cpu_ticks "$pid"); l0=$(lists_seen "$log"); grep '^frames ' "$log" | tail -1 >"$work/$name.frames"
    sleep "$window"
    t1=$(cpu_ticks "$pid"); l1=$(lists_seen "$log"); grep '^frames ' "$log" | tail -1 >>"$work/$name.frames"
    kill "$pid"
    wait "$launcher" || true
    awk -v d=$((t1 - t0)) -v hz="$hz" -v w="$window" -v l=$((l1 - l0)) \
        'BEGIN { printf "%.3f %d %d\n", 100 * d / hz / w, l, 1000 * d / hz }' >"$work/$name.cpu"
}

mb() { awk -v v="$1" 'BEGIN { printf "%.2f", v / 1024 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "build:   $build ($(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt"))"
echo

cpu_line() {
    read -r pct lists ms <"$work/$1.cpu"
    printf '  %-34s %6s%% of one core  (%s ms CPU in %s s, %s lists)  target %s\n' "$2" "$pct" "$ms" "$window" "$lists" "$3"
}
# frames_line NAME LABEL : what a window painted in the measured time, from
# the "frames" lines at its start and end: repaint passes of the window a
# second (frames), and paint events a second of the window itself, of the
# cards, of their live dots (the anchor's dots) and balls and of the header's
# dot.
frames_line() {
    awk -v label="$2" '{ for (i = 2; i <= NF; ++i) v[NR, i] = $i }
         END { s = (v[2, 2] - v[1, 2]) / 1000; if (s <= 0) exit
               printf "  %-34s %.1f frames/s; paints/s: window %.1f, cards %.1f, card dots %.1f, balls %.1f, header dot %.1f\n",
                      label, (v[2, 3] - v[1, 3]) / s, (v[2, 4] - v[1, 4]) / s, (v[2, 5] - v[1, 5]) / s,
                      (v[2, 6] - v[1, 6]) / s, (v[2, 7] - v[1, 7]) / s, (v[2, 8] - v[1, 8]) / s }' "$work/$1.frames"
}
# The anchor of the expanded window, measured beside it: a bare window of the
# popup's kind repainting eight small dots (about what the expanded window's
# frames repaint: the dots of the cards in sight, the header's, now and then
# a ball) at 60 frames a second. xvfb-run -a takes a free display: the two
# start a moment apart.
anchor=(anchor - xvfb "$bin/corvane-repaint-anchor" --widgets 8 --fps 60)
anchor_lines() {
    cpu_line anchor "anchor: bare window, 8 dots 60/s" "-"
    frames_line anchor "frames, anchor (Xvfb)"
}

if [ "$only" != startup ]; then
# --- CPU: ten live matches refreshing every 15 s, three windows side by side
live_base=$(start_server live "$bin/corvane-demo-server" --port 0 --scenario bench/ten_live.json --step-ms 15000)
if [ "$only" = cpu_expanded ]; then
    # In subshells as below: their traps must not replace the cleanup's.
    measure_cpu expanded expanded xvfb &
    expanded=$!
    sleep 3
    measure_cpu "${anchor[@]}" &
    wait "$expanded" $!
    echo "CPU, ten live matches refreshing every 15 s:"
    cpu_line expanded "expanded, ten live cards (Xvfb)" "<= 1.5%"
    frames_line expanded "frames, expanded (Xvfb)"
    anchor_lines
    exit 0
fi
measurers=()
measure_cpu hidden hidden offscreen &
measurers+=($!)
measure_cpu hidden_after_expand hidden-after-expand offscreen &
measurers+=($!)
measure_cpu collapsed collapsed offscreen &
measurers+=($!)
measure_cpu expanded expanded xvfb &
measurers+=($!)
sleep 3
measure_cpu "${anchor[@]}" &
measurers+=($!)
for m in "${measurers[@]}"; do wait "$m"; done
echo "CPU, ten live matches refreshing every 15 s:"
cpu_line hidden "hidden from the start" "<= 0.2%"
cpu_line hidden_after_expand "hidden after being expanded" "<= 0.2%"
cpu_line collapsed "collapsed bar shown (offscreen)" "-"
cpu_line expanded "expanded, ten live cards (Xvfb)" "<= 1.5%"
frames_line expanded "frames, expanded (Xvfb)"
anchor_lines
echo

# --- Memory with a Grand Slam day (the busiest day of the capture: 64 matches)
if [ -f "$fixture" ]; then
    gs_base=$(start_server grand_slam "$bin/corvane-grand-slam-server" "$fixture" 2025-05-19)
    for mode in collapsed expanded; do
        # shellcheck disable=SC2046
        env $(app_env "$gs_base" "$work/profile-gs-$mode") QT_QPA_PLATFORM=offscreen \
            "$bin/corvane-footprint" --mode "$mode" --refreshes 1 --settle-ms 3000 \
            >"$work/gs-$mode.out" 2>/dev/null
    done
    echo "Memory, Grand Slam day loaded (64 matches, two 1.8 MB answers), 3 s after the list:"
    for mode in collapsed expanded; do
        read -r _ rss heap <<<"$(grep '^final ' "$work/gs-$mode.out")"
        printf '  %-34s resident %6.1f MB  (main heap in use %.1f MB)\n' "$mode" \
            "$(mb "$rss")" "$(mb "$heap")"
    done
else
    echo "Memory, Grand Slam day: skipped ($fixture not found)"
fi
echo

# --- Memory growth over many refreshes, cards rebuilt every time
fast_base=$(start_server fast "$bin/corvane-demo-server" --port 0 --scenario bench/ten_live.json --step-ms 500)
# shellcheck disable=SC2046
env $(app_env "$fast_base" "$work/profile-growth") QT_QPA_PLATFORM=offscreen CORVANE_TIME_SCALE=100 \
    "$bin/corvane-footprint" --mode expanded --refreshes "$refreshes" --settle-ms 1000 \
    >"$work/growth.out" 2>/dev/null
rss_at() { awk -v n="$1" '$1 == "refresh" && $2 == n { print $4, $5, $6, $7, $8 }' "$work/growth.out"; }
echo "Memory over $refreshes refreshes (expanded, ten live cards rebuilt each time, refresh every 150 ms):"
for n in 1 100 $((refreshes / 2)) "$refreshes"; do
    read -r rss heap listed alive widgets <<<"$(rss_at "$n")"
    printf '  after %5s lists: resident %6.1f MB, main heap %5.1f MB, cards listed %s, alive %s, widgets %s\n' "$n" \
        "$(mb "$rss")" "$(mb "$heap")" "$listed" "$alive" "$widgets"
done
read -r rss100 heap100 _ <<<"$(rss_at 100)"
read -r rssN heapN _ <<<"$(rss_at "$refreshes")"
printf '  growth from list 100 to %s: resident %+.2f MB, main heap %+.2f MB  target <= 2 MB\n' "$refreshes" \
    "$(mb $((rssN - rss100)))" "$(mb $((heapN - heap100)))"
echo

fi # everything but the start-up figures

# --- Start-up to the first paint of the collapsed bar, stores and flags warm,
# beside a bare Qt widgets program (bench/bare_app.cpp: one frameless window
# and a tray icon), the two launched in turn so that they share the load.
cmake --build "$build" --parallel "$(nproc)" --target corvane-bare-app >/dev/null
[ -n "${live_base:-}" ] ||
    live_base=$(start_server live "$bin/corvane-demo-server" --port 0 --scenario bench/ten_live.json --step-ms 15000)
profile=$work/profile-startup
# shellcheck disable=SC2046
env $(app_env "$live_base" "$profile") QT_QPA_PLATFORM=offscreen \
    "$bin/corvane-footprint" --refreshes 1 --settle-ms 3000 >/dev/null 2>&1
# launch_once NAME COMMAND... : appends "<total> <to app> <building> <to paint>" in us to $work/NAME.txt
launch_once() {
    local name=$1 t0 app started paint
    shift
    t0=$(date +%s%N)
    # shellcheck disable=SC2046
    env $(app_env "$live_base" "$profile") QT_QPA_PLATFORM=offscreen "$@" >"$work/$name.out" 2>/dev/null
    app=$(sed -n 's/^t_app_ns //p' "$work/$name.out")
    started=$(sed -n 's/^t_started_ns //p' "$work/$name.out")
    paint=$(sed -n 's/^first_paint_ns //p' "$work/$name.out")
    echo "$(((paint - t0) / 1000)) $(((app - t0) / 1000)) $(((started - app) / 1000)) $(((paint - started) / 1000))" \
        >>"$work/$name.txt"
}
: >"$work/startup.txt"
: >"$work/bare.txt"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for _ in $(seq "$startup_runs"); do
    launch_once startup "$bin/corvane-footprint" --first-paint
    launch_once bare "$bin/corvane-bare-app"
done
ms() { awk -v c="$2" '{ print $c }' "$work/$1.txt" | median | awk '{ printf "%.1f", $1 / 1000 }'; }
echo "Start-up to the first paint (offscreen, warm profile, median of $startup_runs runs of each, in turn;" \
     "load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after):"
for name in startup bare; do
    label="Corvane, collapsed bar"
    [ "$name" = bare ] && label="bare Qt app, window + tray"
    printf '  %-27s total %6s ms = to the application object %5s ms + building and wiring %5s ms + to the paint %5s ms\n' \
        "$label" "$(ms "$name" 1)" "$(ms "$name" 2)" "$(ms "$name" 3)" "$(ms "$name" 4)"
done
awk -v a="$(ms startup 1)" -v b="$(ms bare 1)" 'BEGIN { printf "  ratio %.2fx  target <= 2x\n", a / b }'
