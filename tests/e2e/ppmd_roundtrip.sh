#!/bin/sh
# PPMd through the packer and the native module: plain and solid archives, tiny model
# memory (many restarts), -m5 choosing per file, the listing, and the two failure paths:
# a model larger than the memory that can be had (exit code 8) and damaged model data
# (exit code 3); neither leaves a file behind.
# usage: ppmd_roundtrip.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

TREE=$WORK/tree
mkdir -p "$TREE/docs"
awk 'BEGIN { srand(3); split("the of archive model context symbol escape order memory and a to in", w, " ");
             for (i = 0; i < 60000; i++) { printf "%s%s", w[int(rand() * 13) + 1], (i % 11 == 10) ? "\n" : " " } }' \
    > "$TREE/docs/words.txt"
awk 'BEGIN { srand(9); for (i = 0; i < 60000; i++) printf "%c", int(rand() * 256) }' | head -c 60000 > "$TREE/noise.bin"
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "%c%c%c%c", 0, i % 7, 2, 64 + i % 3 }' > "$TREE/records.bin"
printf 'one line with the escape byte \002 in it\n' > "$TREE/small.txt"

extract() {  # extract ARCHIVE OUT: self-extractor from ARCHIVE, run silently into OUT
    "$QUZPACK" sfx -f --module "$MODULE" "$1" "$WORK/setup.run" > /dev/null
    rm -rf "$2"
    mkdir "$2"
    status=0
    (cd "$2" && "$WORK/setup.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
}

for options in "--ppmd" "--ppmd=2:1" "-s --ppmd=64:1" "-s --ppmd=6:2" "-m5" "-m5 -s"; do
    # shellcheck disable=SC2086
    "$QUZPACK" a -f $options "$WORK/t.quz" "$TREE/." > /dev/null
    extract "$WORK/t.quz" "$WORK/out"
    [ "$status" -eq 0 ] || fail "$options: extraction ended with $status"
    diff -r "$TREE" "$WORK/out" > /dev/null || fail "$options: contents differ"
done

# The listing names the coding: -m5 keeps PPMd for the text, not for the noise.
"$QUZPACK" a -f -m5 "$WORK/t.quz" "$TREE/." > /dev/null
"$QUZPACK" l "$WORK/t.quz" > "$WORK/listing"
grep -q 'm5:ppm .*words.txt' "$WORK/listing" || fail "words.txt not listed as PPMd: $(cat "$WORK/listing")"
grep -q 'noise.bin' "$WORK/listing" || fail "noise.bin missing from the listing"
if grep -q ':ppm .*noise.bin' "$WORK/listing"; then fail "noise.bin listed as PPMd"; fi

# A model of 256 MiB where the address space allows far less: "not enough memory".
# (The address sanitizer needs more address space than the limit leaves: not there.)
if ! sanitized_build; then
    "$QUZPACK" a -f -s --ppmd=8:256 "$WORK/big.quz" "$TREE/docs/words.txt" > /dev/null
    "$QUZPACK" sfx -f --module "$MODULE" "$WORK/big.quz" "$WORK/big.run" > /dev/null
    rm -rf "$WORK/oom" && mkdir "$WORK/oom"
    status=0
    (cd "$WORK/oom" && ulimit -v 120000 && "$WORK/big.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
    [ "$status" -eq 8 ] || fail "a model too large for memory ended with $status, not 8"
    [ -z "$(ls -A "$WORK/oom")" ] || fail "the unfinished file was left: $(ls -A "$WORK/oom")"
fi

# Damaged model data: the file fails its CRC (exit code 3) and is removed.
"$QUZPACK" a -f --ppmd=6:2 "$WORK/bad.quz" "$TREE/docs/words.txt" > /dev/null
size=$(wc -c < "$WORK/bad.quz")
printf '\377\377\377\377' | dd of="$WORK/bad.quz" bs=1 seek=$((size - 400)) conv=notrunc 2> /dev/null
extract "$WORK/bad.quz" "$WORK/bad"
[ "$status" -eq 3 ] || fail "damaged PPMd data ended with $status, not 3"
[ ! -e "$WORK/bad/docs/words.txt" ] || fail "the damaged file was left behind"
