#!/bin/sh
# Runs the cross-built unit tests and the Win32 end-to-end tests under Wine, inside a
# virtual X display, with a private Wine prefix under the build folder.
#   scripts/run-wine-tests.sh [BUILD_FOLDER]     (default build/win32)
# The end-to-end tests pack their archives with the native quzpack beside the build
# folder (build/native/quzpack), or $QUZPACK; quzpack_exe.sh compares it with the build's
# quzpack.exe and also runs the native module (build/native/sfx). Every test runs to the
# end; the script fails when any of them failed.
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build/win32}
export WINEPREFIX="$PWD/$BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mshtml=d;winemenubuilder.exe=d"
export WINEARCH=win32
mkdir -p "$BUILD/artifacts"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    xvfb-run -a wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
fi

failed=""
xvfb-run -a wine "$BUILD/unit_tests.exe" --gtest_brief=1 || failed="$failed unit_tests"
wineserver -k 2>/dev/null || true

for test in tests/e2e/win32/*.sh; do
    [ -f "$test" ] || continue
    echo "-- $test"
    if ! timeout 900 xvfb-run -a -s "-screen 0 1280x1024x24" sh "$test" "$BUILD"; then
        failed="$failed $(basename "$test" .sh)"
    fi
    wineserver -k 2>/dev/null || true
done
echo "screenshots: $BUILD/artifacts/"
if [ -n "$failed" ]; then
    echo "FAILED:$failed" >&2
    exit 1
fi
echo "all Win32 tests passed"
