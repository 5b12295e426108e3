#!/bin/sh
# Runs the cross-built unit tests and the Win32 end-to-end tests under Wine, inside a
# virtual X display, with a private Wine prefix under the build folder.
set -eu
cd "$(dirname "$0")/.."
BUILD=build/win32
export WINEPREFIX="$PWD/$BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mshtml=d;winemenubuilder.exe=d"
export WINEARCH=win32
mkdir -p "$BUILD/artifacts"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    xvfb-run -a wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
fi

xvfb-run -a wine "$BUILD/unit_tests.exe" --gtest_brief=1

for test in tests/e2e/win32/*.sh; do
    [ -f "$test" ] || continue
    echo "-- $test"
    xvfb-run -a -s "-screen 0 1280x1024x24" sh "$test" "$BUILD"
done
wineserver -k 2>/dev/null || true
