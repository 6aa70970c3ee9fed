#!/usr/bin/env bash
# Soak run: the app, built with ASan+UBSan (build-asan), against the demo
# server at full speed for N minutes (default 10), replaying the scripted day
# whenever it ends. Then the app is asked to quit, and the run fails on a
# crash, a non-zero exit, any sanitizer or leak report, or a store file in
# the scratch home that no longer reads as a store.
#
#   tools/soak.sh [MINUTES]        (SOAK_MINUTES works too; fractions allowed)
#
# Not part of tools/run-tests.sh; CI may run it with a short value.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-${SOAK_MINUTES:-10}}
seconds=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')
jobs=$(nproc)

command -v clang++-14 >/dev/null || { echo "soak: SKIPPED - clang-14 is not installed"; exit 0; }
source tools/sanitizers/env.sh

echo "soak: building"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs" --target corvane-demo-server corvane-check-stores >/dev/null
CC=clang-14 CXX=clang++-14 cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_WINDOWS_CHECK=OFF -DCORVANE_SANITIZE=address,undefined -DCORVANE_FUZZ=ON >/dev/null
cmake --build build-asan --parallel "$jobs" --target corvane >/dev/null

work=$(mktemp -d)
server_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

port=0
start_server() {
    ./build/bin/corvane-demo-server --port "$port" --step-ms 50 >"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        grep -q '^listening on ' "$work/server.log" && break
        sleep 0.05
    done
    base=$(sed -n 's/^listening on //p' "$work/server.log")
    [ -n "$base" ] || { cat "$work/server.log"; echo "soak: FAILED - the demo server did not start"; exit 1; }
    port=${base##*:}
}
start_server

# A profile that watches the day's players and wants every kind of event.
mkdir -p "$work/home/.corvane"
printf '[\n  "Iga Swiatek",\n  "Jannik Sinner",\n  "Carlos Alcaraz",\n  "Aryna Sabalenka"\n]' \
    >"$work/home/.corvane/watchlist.json"
printf '{\n  "notify_in_app": true,\n  "notify_system": true,\n  "notify_event_game": true\n}' \
    >"$work/home/.corvane/settings.json"

CORVANE_HOME="$work/home" HOME="$work/home" APPDATA="$work/home/AppData" QT_QPA_PLATFORM=offscreen CORVANE_TIME_SCALE=1000 \
    CORVANE_ESPN_API_BASE="$base" CORVANE_365_API_BASE="$base" CORVANE_365_WEB_ORIGIN="$base" \
    CORVANE_FLAGS_BASE="$base" ./build-asan/bin/corvane >"$work/app.log" 2>&1 &
app_pid=$!
echo "soak: app $app_pid against $base for $minutes min"

days=1
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
    sleep 1
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "soak: FAILED - the app ended by itself"
        tail -50 "$work/app.log"
        exit 1
    fi
    # A finished day starts again on the same port (the app meets a refused
    # connection in between).
    if curl -s --max-time 2 "$base/demo/state" | grep -q '"done": *true'; then
        kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
        start_server
        days=$((days + 1))
    fi
done

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
failed=0
if [ $status -ne 0 ]; then
    echo "soak: FAILED - the app exited with status $status"
    failed=1
fi
if grep -E -q 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer' "$work/app.log"; then
    echo "soak: FAILED - sanitizer report:"
    grep -E -A30 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/app.log" | head -80
    failed=1
fi
if ! CORVANE_HOME="$work/home" HOME="$work/home" ./build/bin/corvane-check-stores; then
    echo "soak: FAILED - a store file is no longer valid"
    failed=1
fi
[ $failed -eq 0 ] && echo "soak: passed ($days demo days in $minutes min)"
exit $failed
