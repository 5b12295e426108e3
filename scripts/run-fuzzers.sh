#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
cmake --preset fuzz >/dev/null
targets=$(for src in fuzz/fuzz_*.cpp; do basename "$src" .cpp; done)
# shellcheck disable=SC2086
cmake --build --preset fuzz -j"$(nproc)" --target $targets
for name in $targets; do
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=""
    [ -d "fuzz/corpus/$name" ] && seeds="fuzz/corpus/$name"
    echo "-- $name"
    (cd build/fuzz && "./$name" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 \
        -print_final_stats=0 "corpus/$name" ${seeds:+"../../$seeds"} >"$name.log" 2>&1) \
        || { tail -50 "build/fuzz/$name.log"; exit 1; }
done
