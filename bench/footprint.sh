#!/usr/bin/env bash
# Measures what Corvane costs while it runs all day, each figure beside its
# anchor in the same run, and prints every figure in one run. Its parts
# (FOOTPRINT_ONLY names them):
#   cpu                CPU of the demo's day (ten matches live, a refresh every
#                      15 s) hidden from the start, hidden after being
#                      expanded and with the collapsed bar shown
#   cpu_expanded       CPU and frame rate of the expanded window with ten live
#                      cards, beside a bare window repainting eight small
#                      dots at the application's frame rate
#                      (bench/repaint_anchor.cpp)
#   cpu_grand_slam     CPU while hidden on a Grand Slam day with ten live
#                      matches, beside the demo's day
#   memory             resident memory with the Grand Slam day loaded: hidden,
#                      collapsed and expanded (64 cards)
#   growth             memory growth over many fast refreshes of the demo's day
#   growth_grand_slam  the same over the Grand Slam day, hidden and expanded
#   startup            launch to the first paint of the collapsed bar, beside a
#                      bare Qt program with one frameless window and a tray
#                      icon (bench/bare_app.cpp), the two launched in turn
# The CPU parts run side by side.
#
#   bash bench/footprint.sh                                  # about eight minutes
#   FOOTPRINT_ONLY=startup bash bench/footprint.sh           # the start-up alone
#   FOOTPRINT_ONLY=memory,cpu_grand_slam bash bench/footprint.sh
#
# Knobs (environment): BUILD_DIR (default build), JOBS (the build's parallel
# jobs, default nproc), CPU_WINDOW_S (60), REFRESHES (1000), STARTUP_RUNS (7);
# FOOTPRINT_ONLY, a comma-separated list of the parts above (default all);
# FOOTPRINT_APP, the program measured (default BUILD_DIR's corvane-footprint;
# another build's, from an earlier commit say, measures an anchor with the
# same servers; the bare app and the repaint anchor stay BUILD_DIR's);
# GRAND_SLAM_ENCODING (gzip, as the service answers, or identity).
#
# Everything runs on 127.0.0.1 against the demo server (bench/ten_live.json:
# ten matches live for hours) or a captured Grand Slam scoreboard served as
# today's; every run gets a throwaway profile folder. The app is
# bench/footprint_driver.cpp: the program's own start-up with the window put
# in the state to measure. CPU time is utime+stime of /proc/<pid>/stat.
set -euo pipefail
cd "$(dirname "$0")/.."

all_parts=cpu,cpu_expanded,cpu_grand_slam,memory,growth,growth_grand_slam,startup
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
window=${CPU_WINDOW_S:-60}
refreshes=${REFRESHES:-1000}
startup_runs=${STARTUP_RUNS:-7}
only=${FOOTPRINT_ONLY:-$all_parts}
gs_encoding=${GRAND_SLAM_ENCODING:-gzip}
fixture=${CORVANE_FIXTURES_DIR:-../shared/fixtures}/espn/atp-scoreboard-2025-06-01-roland-garros-full.json
# The looping figures tick on every other refresh of the screen: 30 frames a
# second on Xvfb's 60 Hz screen. The repaint anchor ticks as often.
anchor_fps=30

# want PART : whether PART is to be run.
want() { [[ ",$only," == *",$1,"* ]]; }
IFS=, read -ra asked <<<"$only"
for part in "${asked[@]}"; do
    if ! [[ ",$all_parts," == *",$part,"* ]]; then
        echo "footprint: no part '$part' (parts: $all_parts)" >&2
        exit 2
    fi
done

bash tools/install-deps.sh xvfb >/dev/null
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$jobs" \
    --target corvane-footprint corvane-demo-server corvane-grand-slam-server corvane-repaint-anchor \
    corvane-bare-app >/dev/null
bin=$build/bin
app_bin=${FOOTPRINT_APP:-$bin/corvane-footprint}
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
    echo "CORVANE_HOME=$2 HOME=$2 APPDATA=$2/appdata XDG_RUNTIME_DIR=$work/runtime CORVANE_ESPN_API_BASE=$1" \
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

# measure_cpu NAME MODE DISPLAY(offscreen|xvfb) BASE [PROGRAM ARGS...] :
# writes "<percent> <lists> <ms>" to $work/NAME.cpu and the "frames" lines at
# the start and the end of the measured time to $work/NAME.frames; the
# program is the app in MODE unless given.
measure_cpu() {
    local name=$1 mode=$2 display=$3 base=$4 log=$work/$1.out
    shift 4
    local program=("$app_bin" --mode "$mode")
    [ $# -gt 0 ] && program=("$@")
    local prefix=(env QT_QPA_PLATFORM=offscreen)
    [ "$display" = xvfb ] && prefix=(xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb)
    # shellcheck disable=SC2046
    env $(app_env "$base" "$work/profile-$name") "${prefix[@]}" \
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

cpu_line() {
    read -r pct lists ms <"$work/$1.cpu"
    printf '  %-34s %6s%% of one core  (%s ms CPU in %s s, %s lists)  target %s\n' "$2" "$pct" "$ms" "$window" "$lists" "$3"
}
# frames_line NAME LABEL [TARGET] : what a window painted in the measured
# time, from the "frames" lines at its start and end: repaint passes of the
# window a second (frames), and paint events a second of the window itself,
# of the cards, of their live dots (the anchor's dots) and balls and of the
# header's dot.
frames_line() {
    awk -v label="$2" -v target="${3:+  target $3}" '{ for (i = 2; i <= NF; ++i) v[NR, i] = $i }
         END { s = (v[2, 2] - v[1, 2]) / 1000; if (s <= 0) exit
               printf "  %-34s %.1f frames/s; paints/s: window %.1f, cards %.1f, card dots %.1f, balls %.1f, header dot %.1f%s\n",
                      label, (v[2, 3] - v[1, 3]) / s, (v[2, 4] - v[1, 4]) / s, (v[2, 5] - v[1, 5]) / s,
                      (v[2, 6] - v[1, 6]) / s, (v[2, 7] - v[1, 7]) / s, (v[2, 8] - v[1, 8]) / s, target }' "$work/$1.frames"
}

mb() { awk -v v="$1" 'BEGIN { printf "%.2f", v / 1024 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "build:   $build ($(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")), measuring $app_bin"
echo "parts:   $only"
echo

# The servers: the demo's day (ten matches live for hours, a step every
# 15 s) and the Grand Slam day with ten of its matches live.
live_base=
if want cpu || want cpu_expanded || want startup || want cpu_grand_slam; then
    live_base=$(start_server live "$bin/corvane-demo-server" --port 0 --scenario bench/ten_live.json --step-ms 15000)
fi
gs_base=
if [ -f "$fixture" ] && { want cpu_grand_slam || want memory || want growth_grand_slam; }; then
    gs_base=$(start_server grand_slam "$bin/corvane-grand-slam-server" "$fixture" 2025-05-19 --live 10 \
        --encoding "$gs_encoding")
    echo "Grand Slam day: $(sed -n "/ matches live/p" "$work/grand_slam.log")"
    echo
elif ! [ -f "$fixture" ]; then
    echo "Grand Slam parts: skipped ($fixture not found)"
    echo
fi

# --- CPU: ten live matches refreshing every 15 s, every window side by side
# (the demo's day in four states beside the repaint anchor, the Grand Slam
# day hidden beside the demo's day). The measurers run in subshells: their
# traps do not replace the cleanup's.
measurers=()
if want cpu || want cpu_grand_slam; then
    measure_cpu hidden hidden offscreen "$live_base" &
    measurers+=($!)
    measure_cpu hidden_after_expand hidden-after-expand offscreen "$live_base" &
    measurers+=($!)
fi
if want cpu; then
    measure_cpu collapsed collapsed offscreen "$live_base" &
    measurers+=($!)
fi
if want cpu_expanded; then
    measure_cpu expanded expanded xvfb "$live_base" &
    measurers+=($!)
    # The anchor of the expanded window: a bare window of the popup's kind
    # repainting eight small dots (about what the expanded window's frames
    # repaint: the dots of the cards in sight, the header's, now and then a
    # ball) at the application's frame rate. xvfb-run -a takes a free
    # display: the two start a moment apart.
    sleep 3
    measure_cpu anchor - xvfb "$live_base" "$bin/corvane-repaint-anchor" --widgets 8 --fps "$anchor_fps" &
    measurers+=($!)
fi
if want cpu_grand_slam && [ -n "$gs_base" ]; then
    measure_cpu gs_hidden hidden offscreen "$gs_base" &
    measurers+=($!)
    measure_cpu gs_hidden_after_expand hidden-after-expand offscreen "$gs_base" &
    measurers+=($!)
fi
for m in "${measurers[@]}"; do wait "$m"; done
if want cpu || want cpu_expanded; then
    echo "CPU, ten live matches refreshing every 15 s:"
    if want cpu; then
        cpu_line hidden "hidden from the start" "<= 0.2%"
        cpu_line hidden_after_expand "hidden after being expanded" "<= 0.2%"
        cpu_line collapsed "collapsed bar shown (offscreen)" "-"
    fi
    if want cpu_expanded; then
        cpu_line expanded "expanded, ten live cards (Xvfb)" "<= 1.5%"
        frames_line expanded "frames, expanded (Xvfb)" ">= 30 frames/s"
        cpu_line anchor "anchor: bare window, 8 dots $anchor_fps/s" "-"
        frames_line anchor "frames, anchor (Xvfb)"
    fi
    echo
fi
if want cpu_grand_slam && [ -n "$gs_base" ]; then
    echo "CPU, Grand Slam day (64 matches, two 1.8 MB answers, $gs_encoding), ten live, refreshing every 15 s:"
    cpu_line gs_hidden "hidden from the start" "<= 0.2%"
    cpu_line gs_hidden_after_expand "hidden after being expanded" "<= 0.2%"
    if ! want cpu; then
        cpu_line hidden "anchor: demo's day, hidden" "-"
        cpu_line hidden_after_expand "anchor: demo's day, after expanded" "-"
    fi
    echo
fi

# --- Memory with a Grand Slam day (the busiest day of the capture: 64 matches)
if want memory && [ -n "$gs_base" ]; then
    gs_modes=(hidden collapsed expanded)
    for mode in "${gs_modes[@]}"; do
        # shellcheck disable=SC2046
        env $(app_env "$gs_base" "$work/profile-gs-$mode") QT_QPA_PLATFORM=offscreen \
            "$app_bin" --mode "$mode" --refreshes 1 --settle-ms 3000 \
            >"$work/gs-$mode.out" 2>/dev/null &
    done
    wait # the runs (the servers are not children of this shell)
    echo "Memory, Grand Slam day loaded (64 matches, ten live, two 1.8 MB answers), 3 s after the list:"
    targets=([0]="<= 45 MB" [1]="-" [2]="<= 60 MB (64 cards)")
    for i in "${!gs_modes[@]}"; do
        mode=${gs_modes[$i]}
        read -r _ rss heap <<<"$(grep '^final ' "$work/gs-$mode.out")"
        printf '  %-34s resident %6.1f MB  (main heap in use %.1f MB)  target %s\n' "$mode" \
            "$(mb "$rss")" "$(mb "$heap")" "${targets[$i]}"
    done
    echo
fi

# --- Memory growth over many refreshes, cards rebuilt every time
# growth_run NAME BASE MODE : the app refreshing every 150 ms until list $refreshes
growth_run() {
    # shellcheck disable=SC2046
    env $(app_env "$2" "$work/profile-$1") QT_QPA_PLATFORM=offscreen CORVANE_TIME_SCALE=100 \
        "$app_bin" --mode "$3" --refreshes "$refreshes" --settle-ms 1000 \
        >"$work/$1.out" 2>/dev/null
}
# growth_report NAME : resident size along the run and its growth from list 100 on
growth_report() {
    local out=$work/$1.out
    rss_at() { awk -v n="$1" '$1 == "refresh" && $2 == n { print $4, $5, $6, $7, $8 }' "$out"; }
    for n in 1 100 $((refreshes / 2)) "$refreshes"; do
        read -r rss heap listed alive widgets <<<"$(rss_at "$n")"
        printf '  after %5s lists: resident %6.1f MB, main heap %5.1f MB, cards listed %s, alive %s, widgets %s\n' "$n" \
            "$(mb "$rss")" "$(mb "$heap")" "$listed" "$alive" "$widgets"
    done
    read -r rss100 heap100 _ <<<"$(rss_at 100)"
    read -r rssN heapN _ <<<"$(rss_at "$refreshes")"
    printf '  growth from list 100 to %s: resident %+.2f MB, main heap %+.2f MB  target <= 2 MB\n' "$refreshes" \
        "$(mb $((rssN - rss100)))" "$(mb $((heapN - heap100)))"
}
if want growth; then
    fast_base=$(start_server fast "$bin/corvane-demo-server" --port 0 --scenario bench/ten_live.json --step-ms 500)
    growth_run growth "$fast_base" expanded
    echo "Memory over $refreshes refreshes (expanded, ten live cards rebuilt each time, refresh every 150 ms):"
    growth_report growth
    echo
fi
if want growth_grand_slam && [ -n "$gs_base" ]; then
    growth_run gs-growth-hidden "$gs_base" hidden &
    growth_run gs-growth-expanded "$gs_base" expanded &
    wait # the runs (the servers are not children of this shell)
    echo "Memory over $refreshes refreshes of the Grand Slam day (two 1.8 MB answers and the live answer each time," \
         "refresh every 150 ms), hidden:"
    growth_report gs-growth-hidden
    echo "  the same, expanded (64 cards, the ten live ones rebuilt each time):"
    growth_report gs-growth-expanded
    echo
fi

# --- Start-up to the first paint of the collapsed bar, stores and flags warm,
# beside a bare Qt widgets program (bench/bare_app.cpp: one frameless window
# and a tray icon), the two launched in turn so that they share the load.
if want startup; then
    profile=$work/profile-startup
    # shellcheck disable=SC2046
    env $(app_env "$live_base" "$profile") QT_QPA_PLATFORM=offscreen \
        "$app_bin" --refreshes 1 --settle-ms 3000 >/dev/null 2>&1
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
        launch_once startup "$app_bin" --first-paint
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
fi
