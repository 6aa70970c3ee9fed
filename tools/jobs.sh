# The parallel jobs of every build and test run of the test command
# (sourced): CORVANE_JOBS, else every core in CI and at most 8 elsewhere,
# where the machine may be shared. "Every core" is what nproc says, so a run
# under taskset uses the cores it is given.
corvane_jobs() {
    if [ -n "${CORVANE_JOBS:-}" ]; then
        echo "$CORVANE_JOBS"
    elif [ "${CI:-}" = true ]; then
        nproc
    else
        local n
        n=$(nproc)
        echo $((n < 8 ? n : 8))
    fi
}
