#!/usr/bin/env bash
# Runs a Windows program under wine in a fresh wine profile of its own, on a
# display of its own (Xvfb on a free display number): the installed
# program's check, which installs, starts, hands over and uninstalls.
#
#   check-installed.sh WINE_RUN PROGRAM [ARGS...]
#
# WINE_RUN is the build's wine-run; the profile and the display go when the
# program ends. Its exit status is the program's.
set -euo pipefail
wine_run=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-installed.XXXXXX")
xvfb=
cleanup() {
    WINEPREFIX=$work/wineprefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "check-installed: Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$work/display")
export WINEPREFIX=$work/wineprefix
status=0
"$wine_run" "$@" || status=$?
exit $status
