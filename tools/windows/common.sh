# Shared by the scripts of tools/windows (sourced).

# shellcheck source=../jobs.sh
source "$(dirname "${BASH_SOURCE[0]}")/../jobs.sh"

# The Debian packages the Windows build needs beside the Linux build's.
CORVANE_WINDOWS_BUILD_PACKAGES=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev dpkg-dev xz-utils perl nsis
)
# ... and what running its tests needs.
CORVANE_WINDOWS_TEST_PACKAGES=(wine wine64 xvfb xauth)
