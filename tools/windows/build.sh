#!/usr/bin/env bash
# Builds Corvane for Windows on Debian 12, from a clean clone:
#   1. installs the Debian packages it needs (MinGW-w64, nsis, ...);
#   2. builds the Windows SDK (Qt, libcurl, simdjson) from Debian's source
#      packages into a cache outside the clone, once (tools/windows/sdk.sh);
#   3. cross-builds the project into build-windows/ (the program, its tests
#      and tools, all Windows programs);
#   4. lays out the program folder build-windows/dist/Corvane/ and makes the
#      installer build-windows/dist/corvane-<version>-setup.exe
#      (tools/windows/dist.sh).
# CORVANE_JOBS sets the parallel jobs (default: all cores in CI, at most 8
# elsewhere).
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=common.sh
source tools/windows/common.sh
jobs=$(corvane_jobs)
started=$SECONDS

bash tools/install-deps.sh "${CORVANE_WINDOWS_BUILD_PACKAGES[@]}"
sdk=$(bash tools/windows/sdk.sh | tail -1)
echo "windows: SDK ready after $((SECONDS - started)) s: $sdk"

cmake -S . -B build-windows -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$sdk/prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCORVANE_WINDOWS_SDK="$sdk" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCORVANE_PACKAGED=ON >build-windows-configure.log 2>&1 \
    || { cat build-windows-configure.log; echo "windows: FAILED - configuring build-windows"; exit 1; }
mv build-windows-configure.log build-windows/configure.log
cmake --build build-windows --parallel "$jobs"
echo "windows: built after $((SECONDS - started)) s"

bash tools/windows/dist.sh build-windows
echo "windows: done after $((SECONDS - started)) s"
