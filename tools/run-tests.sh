#!/usr/bin/env bash
# Builds Corvane and runs every test. Works from a clean clone on Debian 12.
# The hardening runs (fuzzers, the suite under ASan+UBSan, the threaded tests
# under TSan: tools/run-hardening.sh) and the Windows stage (the Windows
# build's tests and its installer under wine: tools/windows/run-tests.sh)
# come first, so that the last lines are the summary of the main test run;
# any failure makes the exit status 1. CORVANE_SKIP_HARDENING=1 leaves the
# hardening runs out, CORVANE_SKIP_WINDOWS=1 the Windows stage (for a quick
# run by hand; CI runs both). CORVANE_JOBS sets the parallel jobs of every
# stage (default: every core in CI, at most 8 elsewhere: tools/jobs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=jobs.sh
source tools/jobs.sh
jobs=$(corvane_jobs)

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$jobs"

hardening=0
if [ "${CORVANE_SKIP_HARDENING:-0}" = 1 ]; then
    echo "hardening: SKIPPED (CORVANE_SKIP_HARDENING=1)"
else
    bash tools/run-hardening.sh || hardening=1
fi
[ $hardening -eq 0 ] || echo "hardening: FAILED (see above); running the main tests anyway"

windows=0
if [ "${CORVANE_SKIP_WINDOWS:-0}" = 1 ]; then
    echo "windows: SKIPPED (CORVANE_SKIP_WINDOWS=1)"
else
    bash tools/windows/run-tests.sh || windows=1
fi
[ $windows -eq 0 ] || echo "windows: FAILED (see above); running the main tests anyway"

status=0
ctest --test-dir build --output-on-failure --parallel "$jobs" || status=1
[ $hardening -eq 0 ] || echo "hardening: FAILED"
[ $windows -eq 0 ] || echo "windows: FAILED"
[ $status -eq 0 ] && [ $hardening -eq 0 ] && [ $windows -eq 0 ]
