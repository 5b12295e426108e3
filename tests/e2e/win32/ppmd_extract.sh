#!/bin/sh
# setup.exe -s extracts PPMd-coded files: a plain archive with one model per file and a
# solid one whose files go on with one model, both the same tree byte for byte.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree/docs"
seq 1 40000 >"$tree/docs/numbers.txt"
awk 'BEGIN { for (i = 0; i < 30000; i++) printf "line %d of the manual, section %d\r\n", i, i % 17 }' >"$tree/manual.txt"
head -c 50000 /dev/urandom >"$tree/random.bin"
printf 'escape byte \002 inside\r\n' >"$tree/small.txt"

for options in "--ppmd=8:16" "-s --ppmd=6:4"; do
    # shellcheck disable=SC2086
    pack $options "$WORK/tree.quz" "$tree/."
    make_sfx "$WORK/tree.quz" "$WORK/setup.exe"
    rm -rf "$WORK/out"
    mkdir "$WORK/out"
    start_module "$WORK/out" "$WORK/setup.exe" -s
    expect_exit 0 60
    same_tree "$tree" "$WORK/out"
    rm -f "$WORK/tree.quz" "$WORK/setup.exe"
done
note "ok"
