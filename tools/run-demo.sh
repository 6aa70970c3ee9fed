#!/usr/bin/env bash
# Builds Corvane and the demo server, plays a scripted tennis day on
# 127.0.0.1 and runs the app against it. Extra arguments go to the demo
# server (for example --step-ms 1000 for a faster day).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target corvane corvane-demo-server

log=$(mktemp)
./build/bin/corvane-demo-server --port 0 --step-ms 4000 "$@" >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do
    grep -q '^listening on ' "$log" && break
    sleep 0.1
done
base=$(sed -n 's/^listening on //p' "$log")
[ -n "$base" ] || { cat "$log"; exit 1; }
echo "demo server at $base"

export CORVANE_ESPN_API_BASE="$base" CORVANE_365_API_BASE="$base" CORVANE_365_WEB_ORIGIN="$base" \
       CORVANE_FLAGS_BASE="$base"
./build/bin/corvane
