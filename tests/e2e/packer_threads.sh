#!/bin/sh
# The packer on several threads and on files it packs in pieces:
#  - a non-solid tree packed with 1, 2 and 4 threads gives the same archive bytes, at
#    every level, encrypted too, and solid as well; the module extracts it unchanged;
#  - a solid archive split into streams (--solid-size) is the same bytes for any thread
#    count, shows its stream starts in the listing and extracts unchanged;
#  - files larger than the piece size (set small for the test) are compressed in pieces
#    whose matches reach back across piece ends, plain and encrypted, and extract unchanged.
# usage: packer_threads.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"
export TZ=UTC QUZPACK_TEST_TIME=1700000000 QUZPACK_TEST_SALT=20261213
PASSWORD='threads and pieces'
export QUZ_TEST_PASSWORD="$PASSWORD"

# ---- inputs: text, numbers, a few copies of one random block, an empty file, a subfolder
TREE=$WORK/tree
mkdir -p "$TREE/sub"
awk 'BEGIN { for (i = 0; i < 12000; i++) print "line " i " of the threads test, words " i % 97 }' > "$TREE/lines.txt"
awk 'BEGIN { srand(7); for (i = 0; i < 30000; i++) printf "%d,%d\n", int(rand() * 1000), i }' > "$TREE/sub/numbers.csv"
head -c 70000 /dev/urandom > "$WORK/block"
for i in 1 2 3 4 5 6; do
    cat "$WORK/block" "$TREE/lines.txt" | head -c $((i * 40000)) > "$TREE/part$i.dat"
done
: > "$TREE/empty.txt"
cp "$TREE/lines.txt" "$TREE/sub/lines-copy.txt"

# extract NAME ARCHIVE FOLDER: the module built from ARCHIVE extracts FOLDER unchanged.
extract() {
    name=$1 archive=$2 folder=$3
    "$QUZPACK" sfx -f --module "$MODULE" "$archive" "$WORK/$name.run" > /dev/null
    rm -rf "$WORK/out"
    mkdir "$WORK/out"
    status=0
    (cd "$WORK/out" && printf '%s\n' "$PASSWORD" | "$WORK/$name.run" -s > "$WORK/log" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "$name: the module ended with $status"
    diff -r "$folder" "$WORK/out" > /dev/null || fail "$name: the extracted files differ"
    rm -f "$WORK/$name.run"
}

# ---- the same bytes whatever the thread count
same_bytes() {  # same_bytes NAME [packer options]
    name=$1
    shift
    for t in 1 2 4; do
        "$QUZPACK" a -f "$@" -t "$t" "$WORK/$name-t$t.quz" "$TREE/." > /dev/null 2>&1 \
            || fail "$name: packing with $t threads failed"
    done
    cmp -s "$WORK/$name-t1.quz" "$WORK/$name-t2.quz" || fail "$name: 1 and 2 threads differ"
    cmp -s "$WORK/$name-t1.quz" "$WORK/$name-t4.quz" || fail "$name: 1 and 4 threads differ"
}
same_bytes m1 -m1
same_bytes m3 -m3
same_bytes m5 -m5
same_bytes encrypted -m3 -p --password-env QUZ_TEST_PASSWORD
same_bytes solid -m3 -s
"$QUZPACK" a -f -m3 --threads=2 "$WORK/long-option.quz" "$TREE/." > /dev/null
cmp -s "$WORK/m3-t1.quz" "$WORK/long-option.quz" || fail "--threads=2 differs from -t 2"
extract m3 "$WORK/m3-t2.quz" "$TREE"
extract encrypted "$WORK/encrypted-t4.quz" "$TREE"
extract m5 "$WORK/m5-t2.quz" "$TREE"

# ---- a solid archive split into streams of 300 KiB: the same bytes for any thread count in
# both spellings of the option, new streams (files without the solid flag) in the listing,
# extracted by the module and tested by quzpack t; a split small enough to leave one stream
# gives today's solid archive
same_bytes split -m3 -s --solid-size 300k
same_bytes split5 -m5 -s --solid-size=300k
"$QUZPACK" a -f -m3 -s --solid-size=300k -t2 "$WORK/split-equals.quz" "$TREE/." > /dev/null
cmp -s "$WORK/split-t1.quz" "$WORK/split-equals.quz" || fail "--solid-size=300k differs from --solid-size 300k"
"$QUZPACK" l "$WORK/split-t2.quz" > "$WORK/listing" || fail "quzpack l on the split archive failed"
# Data lines: size, packed, date, time, attributes, method, flags, name.
starts=$(awk '$6 ~ /^m[0-9]$/ && substr($7, 2, 1) == "." { n++ } END { print n + 0 }' "$WORK/listing")
solid=$(awk '$6 ~ /^m[0-9]$/ && substr($7, 2, 1) == "S" { n++ } END { print n + 0 }' "$WORK/listing")
[ "$starts" -ge 3 ] && [ "$solid" -ge 3 ] \
    || fail "split solid archive: $starts stream starts and $solid solid files in the listing"
"$QUZPACK" t -q "$WORK/split-t2.quz" < /dev/null > "$WORK/log" 2>&1 || fail "quzpack t on the split archive"
"$QUZPACK" t -q "$WORK/split5-t4.quz" < /dev/null > "$WORK/log" 2>&1 || fail "quzpack t on the split -m5 archive"
rm -f "$WORK/log"
extract split "$WORK/split-t4.quz" "$TREE"
extract split5 "$WORK/split5-t2.quz" "$TREE"
"$QUZPACK" a -f -m3 -s --solid-size 1g -t2 "$WORK/split-none.quz" "$TREE/." > /dev/null
cmp -s "$WORK/solid-t1.quz" "$WORK/split-none.quz" || fail "one stream of at most 1 GiB differs from -s alone"

# ---- files in pieces of 1 MiB: one of about 3 MiB whose second half repeats its first (the
# matches span piece ends), one of exactly two pieces, and a small one packed whole
BIG=$WORK/big
mkdir -p "$BIG"
head -c 1200000 /dev/urandom > "$WORK/random"
{ cat "$WORK/random" "$TREE/lines.txt" | head -c 2359296; cat "$WORK/random" "$TREE/lines.txt" | head -c 2359296; } > "$BIG/repeats.bin"
awk 'BEGIN { for (i = 0; i < 300000; i++) printf "%d;%d\n", i, i % 1013 }' | head -c 2097152 > "$BIG/two-pieces.csv"
cp "$TREE/part3.dat" "$BIG/small.dat"
input=$(du -sb "$BIG" | cut -f1)
for level in 1 3; do
    QUZPACK_TEST_PIECE_BYTES=1048576 "$QUZPACK" a -f -m$level -t2 "$WORK/pieces$level.quz" "$BIG/." \
        > /dev/null 2> "$WORK/pack.err" || fail "packing in pieces at -m$level failed"
    [ ! -s "$WORK/pack.err" ] || fail "packing in pieces warned: $(cat "$WORK/pack.err")"
    size=$(stat -c %s "$WORK/pieces$level.quz")
    # The random block comes twice: coded once, it takes a little over half the input.
    [ "$size" -lt $((input * 60 / 100)) ] || fail "-m$level in pieces: $size bytes of $input, not compressed across pieces"
    extract pieces$level "$WORK/pieces$level.quz" "$BIG"
done
QUZPACK_TEST_PIECE_BYTES=1048576 "$QUZPACK" a -f -m3 -p --password-env QUZ_TEST_PASSWORD \
    "$WORK/pieces-encrypted.quz" "$BIG/." > /dev/null || fail "packing encrypted pieces failed"
extract pieces-encrypted "$WORK/pieces-encrypted.quz" "$BIG"
QUZPACK_TEST_PIECE_BYTES=1048576 "$QUZPACK" a -f -m3 -s "$WORK/pieces-solid.quz" "$TREE/." "$BIG/." \
    > /dev/null || fail "packing a solid archive with pieces failed"
mkdir -p "$WORK/both"
cp -r "$TREE/." "$BIG/." "$WORK/both/"
extract pieces-solid "$WORK/pieces-solid.quz" "$WORK/both"
echo "threads and pieces: ok"
