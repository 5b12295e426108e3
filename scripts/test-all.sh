#!/bin/sh
# Runs every test: native unit and end-to-end tests, the sanitizer build, the Win32 build
# under Wine in a virtual X display, and a short run of every fuzz target.
set -eu
cd "$(dirname "$0")/.."
JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

scripts/install-deps.sh

echo "== native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j"$JOBS"
ctest --test-dir build/native --output-on-failure

echo "== sanitizer build (address, undefined)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$JOBS" --target unit_tests
build/asan/unit_tests --gtest_brief=1

echo "== win32 build, tests under Wine"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$JOBS"
scripts/run-wine-tests.sh

echo "== fuzz targets, ${FUZZ_SECONDS}s each"
scripts/run-fuzzers.sh "$FUZZ_SECONDS"

echo "== all tests passed"
