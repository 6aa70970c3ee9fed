#!/usr/bin/env bash
# Hardening runs over every outside input, with clang-14's sanitizers:
#   1. builds build-asan (AddressSanitizer + UndefinedBehaviorSanitizer, with
#      the libFuzzer programs of fuzz/) and build-tsan (ThreadSanitizer);
#   2. runs every fuzzer for FUZZ_SECONDS (default 30), as many at once as
#      there are jobs (CORVANE_JOBS, tools/jobs.sh), so each has a core of
#      its own for its whole time on any machine;
#   3. then runs the whole test suite under ASan+UBSan and the threaded
#      tests under TSan.
# Any crash, leak, hang or sanitizer report fails the run (exit status 1).
# Without clang-14 and its sanitizer runtimes it says so and does nothing.
#
# A crash that a fuzzer finds is saved as build-asan/fuzz/<target>/artifacts/
# crash-*; once fixed, copy it into tests/data/fuzz/<target>/, where the
# normal test suite replays it (test_fuzz_targets).
set -uo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=jobs.sh
source tools/jobs.sh
fuzz_seconds=${FUZZ_SECONDS:-30}
jobs=$(corvane_jobs)

if ! command -v clang++-14 >/dev/null || ! command -v clang-14 >/dev/null; then
    echo "hardening: SKIPPED - clang-14 is not installed (tools/install-deps.sh installs it)"
    exit 0
fi
if ! clang++-14 -print-file-name=libclang_rt.fuzzer-x86_64.a | grep -q /; then
    echo "hardening: SKIPPED - clang's sanitizer runtimes are missing (package libclang-rt-14-dev)"
    exit 0
fi
# shellcheck source=sanitizers/env.sh
source tools/sanitizers/env.sh

started=$SECONDS
step() { printf '\n== hardening: %s (%ds)\n' "$1" $((SECONDS - started)); }

configure() { # <dir> <cmake args...>
    local dir=$1; shift
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCORVANE_WINDOWS_CHECK=OFF "$@" >"$dir/hardening-configure.log" 2>&1 \
        || { cat "$dir/hardening-configure.log"; return 1; }
}

step "building build-asan (ASan+UBSan, fuzzers) and build-tsan (TSan)"
mkdir -p build-asan build-tsan
# No benchmarks in the sanitizer builds: they run in the main build alone.
configure build-asan -DCORVANE_SANITIZE=address,undefined -DCORVANE_FUZZ=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON || exit 1
configure build-tsan -DCORVANE_SANITIZE=thread || exit 1
build() { # <dir> <cmake --build args...>: quiet unless it fails
    local dir=$1; shift
    cmake --build "$dir" --parallel "$jobs" "$@" >"$dir/hardening-build.log" 2>&1 \
        || { tail -60 "$dir/hardening-build.log"; echo "hardening: FAILED - build of $dir"; return 1; }
}
# The threaded parts: the refresh cycle, the HTTP client and, where it
# exists, the flag download.
tsan_tests=()
for t in test_controller test_http test_flag_label; do
    ninja -C build-tsan -t query "$t" >/dev/null 2>&1 && tsan_tests+=("$t")
done
# Both at once: together they keep every core busy through the link steps.
build build-asan &
asan_build=$!
build build-tsan --target "${tsan_tests[@]}" || { wait $asan_build; exit 1; }
wait $asan_build || exit 1

step "fuzzing each target for ${fuzz_seconds}s, $jobs at once"
fuzz_targets=$(sed -n '/^set(CORVANE_FUZZ_TARGETS/,/)/p' fuzz/CMakeLists.txt \
               | sed 's/set(CORVANE_FUZZ_TARGETS//; s/)//' | tr -s ' \n' '\n' | grep -v '^$')
run_fuzzer() { # <target>
    local t=$1 out=build-asan/fuzz/$1
    rm -rf "$out/artifacts" "$out/status"
    mkdir -p "$out/corpus" "$out/artifacts"
    # New inputs go to the first folder only; the seeds are read in place.
    local seeds=(fuzz/seeds/"$t" tests/data/fuzz/"$t")
    case $t in
        scoreboard | enrichment) seeds+=(../shared/fixtures/espn tests/data/network) ;;
        live_scoring) seeds+=(../shared/fixtures/scores365) ;;
    esac
    local existing=()
    for s in "${seeds[@]}"; do [ -d "$s" ] && existing+=("$s"); done
    "build-asan/bin/fuzz_$t" -max_total_time="$fuzz_seconds" -max_len=65536 -timeout=10 \
        -rss_limit_mb=2048 -dict=fuzz/json.dict -artifact_prefix="$out/artifacts/" \
        -print_final_stats=1 "$out/corpus" "${existing[@]}" >"$out/log" 2>&1
    echo $? >"$out/status"
}
running=0
for t in $fuzz_targets; do
    if [ $running -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_fuzzer "$t" &
    running=$((running + 1))
done
wait

status=0
for t in $fuzz_targets; do
    if [ "$(cat "build-asan/fuzz/$t/status")" = 0 ]; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-asan/fuzz/$t/log")
        echo "fuzz_$t: no fault in ${runs:-?} inputs"
    else
        status=1
        echo "fuzz_$t: FAILED"
        grep -E -A40 '^==[0-9]+==|runtime error|fuzz target|Test unit written|ERROR: libFuzzer' \
            "build-asan/fuzz/$t/log" | head -80
        for input in build-asan/fuzz/"$t"/artifacts/*; do
            [ -e "$input" ] && echo "fuzz_$t: input saved as $input; once fixed, add it to tests/data/fuzz/$t/"
        done
    fi
done

step "test suite under ASan+UBSan"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" || status=1
step "threaded tests under TSan: ${tsan_tests[*]}"
regex="^($(IFS='|'; echo "${tsan_tests[*]}"))\$"
ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" -R "$regex" || status=1

step "done"
[ $status -eq 0 ] && echo "hardening: passed" || echo "hardening: FAILED"
exit $status
