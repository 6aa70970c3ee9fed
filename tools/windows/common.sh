# Shared by the scripts of tools/windows (sourced).

# Parallel jobs: CORVANE_JOBS, else every core in CI and at most 8 elsewhere,
# where the machine may be shared.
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

# The Debian packages the Windows build needs beside the Linux build's.
CORVANE_WINDOWS_BUILD_PACKAGES=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev dpkg-dev xz-utils perl nsis
)
# ... and what running its tests needs.
CORVANE_WINDOWS_TEST_PACKAGES=(wine wine64 xvfb xauth)
