#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
for target in build/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=""
    [ -d "fuzz/corpus/$name" ] && seeds="fuzz/corpus/$name"
    echo "-- $name"
    (cd build/fuzz && "./$name" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 \
        -print_final_stats=0 "corpus/$name" ${seeds:+"../../$seeds"} >"$name.log" 2>&1) \
        || { tail -50 "build/fuzz/$name.log"; exit 1; }
done
