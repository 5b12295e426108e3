#!/bin/sh
# Runs every test: native unit and end-to-end tests, the same under the sanitizers, the Win32 build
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

echo "== sanitizer build (address, undefined): unit, end-to-end and fuzz-replay tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$JOBS" --target unit_tests quzpack sfx \
    $(for src in fuzz/fuzz_*.cpp; do basename "$src" .cpp; done)
build/asan/unit_tests --gtest_brief=1
# The modules and the packer run under the sanitizers as the end-to-end tests drive them;
# any report fails the run (abort_on_error gives a non-zero exit the tests see).
ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --test-dir build/asan -R '^(e2e_|replay_)' --output-on-failure

echo "== win32 build, tests under Wine"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$JOBS"
scripts/run-wine-tests.sh

echo "== fuzz targets, ${FUZZ_SECONDS}s each"
scripts/run-fuzzers.sh "$FUZZ_SECONDS"

echo "== all tests passed"
