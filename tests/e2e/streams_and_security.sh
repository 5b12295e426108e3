#!/bin/sh
# Streams and security data attached by the packer: the native module keeps neither
# (Linux has no NT streams or descriptors), extracts the files exact, writes nothing
# beside them, and still checks the stream data: a damaged stream is a CRC error (exit
# 3) while the file after it arrives whole.
# usage: streams_and_security.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

TREE=$WORK/tree
mkdir -p "$TREE/docs"
printf 'read me\n' > "$TREE/docs/readme.txt"
printf 'a\n' > "$TREE/a"
printf 'after\n' > "$TREE/z_after.txt"
printf '[ZoneTransfer]\nZoneId=3\n' > "$WORK/zone.txt"
# Owner Everyone (S-1-1-0): revision 1, self-relative, owner at offset 20.
printf '\001\000\000\200\024\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\001\001\000\000\000\000\000\001\000\000\000\000' > "$WORK/sd.bin"
[ "$(wc -c < "$WORK/sd.bin")" -eq 32 ] || fail "could not make the descriptor"

for method in -m0 -m3; do
    rm -f "$WORK/t.quz" "$WORK/setup.run"
    "$QUZPACK" a $method "$WORK/t.quz" "$TREE/." --stream "a:Zone.Identifier=$WORK/zone.txt" \
        --stream "docs/readme.txt:info=$WORK/zone.txt" --acl "docs=$WORK/sd.bin" \
        --acl "a=$WORK/sd.bin" > /dev/null
    "$QUZPACK" sfx --module "$MODULE" "$WORK/t.quz" "$WORK/setup.run" > /dev/null
    OUT=$WORK/out$method
    mkdir "$OUT"
    status=0
    (cd "$OUT" && "$WORK/setup.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "$method: silent run ended with $status"
    diff -r "$TREE" "$OUT" > /dev/null || fail "$method: contents differ"
    [ "$(cd "$TREE" && find . | LC_ALL=C sort)" = "$(cd "$OUT" && find . | LC_ALL=C sort)" ] ||
        fail "$method: something was written beside the files"
done

# A stored stream with one byte of its data changed: its CRC fails, nothing is written
# for it, and the next file is still extracted.
rm -f "$WORK/t.quz" "$WORK/setup.run"
printf 'STREAMDATA-MARK\n' > "$WORK/mark.txt"
"$QUZPACK" a -m0 "$WORK/t.quz" "$TREE/a" "$TREE/z_after.txt" --stream "a:s=$WORK/mark.txt" > /dev/null
offset=$(grep -abo 'STREAMDATA-MARK' "$WORK/t.quz" | head -1 | cut -d: -f1)
[ -n "$offset" ] || fail "stream data not found in the archive"
printf 'X' | dd of="$WORK/t.quz" bs=1 seek="$offset" conv=notrunc 2>/dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/t.quz" "$WORK/setup.run" > /dev/null
OUT=$WORK/damaged
mkdir "$OUT"
status=0
(cd "$OUT" && "$WORK/setup.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 3 ] || fail "damaged stream: exit $status, not 3"
cmp -s "$TREE/a" "$OUT/a" || fail "damaged stream: a differs"
cmp -s "$TREE/z_after.txt" "$OUT/z_after.txt" || fail "damaged stream: the next file differs"
[ "$(ls "$OUT" | wc -l)" -eq 2 ] || fail "damaged stream: more than the two files"
echo "ok"
