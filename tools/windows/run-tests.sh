#!/usr/bin/env bash
# The Windows stage of the test command (tools/run-tests.sh): builds the
# Windows program, its tests and its installer (tools/windows/build.sh),
# then runs every test of the Windows build as a Windows program under wine,
# the installed program's check included. Wine missing, the SDK or the build
# failing, or any test failing: exit status 1.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=common.sh
source tools/windows/common.sh
started=$SECONDS

bash tools/install-deps.sh "${CORVANE_WINDOWS_BUILD_PACKAGES[@]}" "${CORVANE_WINDOWS_TEST_PACKAGES[@]}"
if ! command -v wine64 >/dev/null && [ ! -x /usr/lib/wine/wine64 ]; then
    echo "windows: FAILED - wine is not installed (apt-get install wine64)"
    exit 1
fi
bash tools/windows/build.sh || { echo "windows: FAILED - the Windows build"; exit 1; }
echo "windows: testing under wine after $((SECONDS - started)) s"
status=0
ctest --test-dir build-windows --output-on-failure --parallel "$(corvane_jobs)" --no-tests=error || status=1
echo "windows: tests done after $((SECONDS - started)) s"
exit $status
