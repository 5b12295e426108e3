#!/bin/sh
# quzpack t and quzpack x read what the packer wrote with the module's own reader and
# decoders: every kind of archive tests clean and extracts to the same tree; damaged
# data gives the module's 3 and leaves no damaged file; names never leave the
# destination; a wrong or missing password, a missing volume and an existing file are
# no success.
# usage: packer_test_extract.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

TREE=$WORK/tree
mkdir -p "$TREE/sub/deeper" "$TREE/empty"
awk 'BEGIN { srand(5); for (i = 0; i < 60000; i++) printf "line %d %d\n", i, int(rand() * 1000) }' > "$TREE/text.txt"
awk 'BEGIN { srand(9); for (i = 0; i < 200000; i++) printf "%c", int(rand() * 256) }' > "$TREE/sub/random.bin"
printf 'deep\n' > "$TREE/sub/deeper/file.txt"
export SFX_TEST_PASSWORD='Packer-Pw'

# Every extracted file is the packed one: nothing damaged is left behind.
only_whole_files() {
    (cd "$1" && find . -type f) | while read -r file; do
        cmp -s "$1/$file" "$TREE/$file" || fail "$2: $file differs from what was packed"
    done
}

# kind of archive | options of quzpack a
n=0
while IFS='|' read -r kind options; do
    n=$((n + 1))
    password=""
    case " $options " in *" -p "* | *" -hp "*) password="--password-env SFX_TEST_PASSWORD" ;; esac
    # shellcheck disable=SC2086
    "$QUZPACK" a $options $password "$WORK/a$n.quz" "$TREE/." > /dev/null || fail "packing $kind"
    first=$WORK/a$n.quz
    [ -f "$first" ] || first=$WORK/a$n.part1.quz
    # shellcheck disable=SC2086
    "$QUZPACK" t $password "$first" < /dev/null > "$WORK/log" 2>&1 || fail "quzpack t on $kind"
    grep -q '^Tested 3 files, 3 folders' "$WORK/log" || fail "quzpack t on $kind: no summary"
    # shellcheck disable=SC2086
    "$QUZPACK" x $password "$first" "$WORK/out$n" < /dev/null > "$WORK/log" 2>&1 || fail "quzpack x on $kind"
    diff -r "$TREE" "$WORK/out$n" > /dev/null || fail "quzpack x on $kind: the trees differ"
done << 'EOF'
stored|-m0
LZ fastest|-m1
LZ default|-m3
LZ best|-m5
solid|-m3 -s
encrypted data|-m3 -p
encrypted data, a salt per file|-m1 -p --salt-per-file
encrypted headers|-m3 -hp
solid, encrypted headers|-m3 -s -hp
stored volumes|-m0 -v 100k
solid volumes|-m3 -s -v 150k
volumes with the old names|-m3 -v 120k --old-names
PPMd|--ppmd
solid PPMd of order 6 in 16 MiB|-m3 -s --ppmd=6:16
x86 filter|-m3 --filter=x86
delta filter|-m3 --filter=delta:4
EOF

# Damaged data, bytes inside sub/random.bin (packed after a 5-byte file): 3 from both,
# and x leaves only whole files (the damaged one is removed, the others are extracted).
for kind in stored compressed solid encrypted; do
    case $kind in
    stored) options="-m0" ;;
    compressed) options="-m3" ;;
    solid) options="-m3 -s" ;;
    encrypted) options="-m3 -p --password-env SFX_TEST_PASSWORD" ;;
    esac
    password=""
    [ "$kind" = encrypted ] && password="--password-env SFX_TEST_PASSWORD"
    # shellcheck disable=SC2086
    "$QUZPACK" a $options "$WORK/bad-$kind.quz" "$TREE/." > /dev/null
    printf '\377\000\377' | dd of="$WORK/bad-$kind.quz" bs=1 seek=300 conv=notrunc 2> /dev/null
    status=0
    # shellcheck disable=SC2086
    "$QUZPACK" t $password "$WORK/bad-$kind.quz" < /dev/null > "$WORK/log" 2>&1 || status=$?
    [ "$status" -eq 3 ] || fail "quzpack t on damaged $kind data ended with $status"
    status=0
    # shellcheck disable=SC2086
    "$QUZPACK" x $password "$WORK/bad-$kind.quz" "$WORK/bad-$kind" < /dev/null > "$WORK/log" 2>&1 || status=$?
    [ "$status" -eq 3 ] || fail "quzpack x on damaged $kind data ended with $status"
    [ ! -e "$WORK/bad-$kind/sub/random.bin" ] || fail "quzpack x kept the damaged file of $kind data"
    only_whole_files "$WORK/bad-$kind" "damaged $kind data"
    [ "$kind" = solid ] || [ -f "$WORK/bad-$kind/text.txt" ] || fail "quzpack x stopped at the damaged file of $kind data"
done

# A truncated archive and a file that is no archive are not reported as success.
head -c 100000 "$WORK/a3.quz" > "$WORK/short.quz"
status=0
"$QUZPACK" t "$WORK/short.quz" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "quzpack t passed a truncated archive"
status=0
"$QUZPACK" x "$WORK/short.quz" "$WORK/short" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "quzpack x passed a truncated archive"
only_whole_files "$WORK/short" "a truncated archive"
status=0
"$QUZPACK" t "$TREE/text.txt" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "quzpack t on a file that is no archive ended with $status"
grep -q 'text.txt holds no entry (no archive, or an empty one)' "$WORK/log" || fail "quzpack t on a file that is no archive said nothing"

# A missing archive: 6, and no destination made for it.
status=0
"$QUZPACK" x "$WORK/none.quz" "$WORK/none" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -eq 6 ] || fail "quzpack x on a missing archive ended with $status"
[ ! -e "$WORK/none" ] || fail "quzpack x made a destination for a missing archive"

# A missing volume: no success, and the reader says which one.
mkdir -p "$WORK/gap"
cp "$WORK"/a10.part*.quz "$WORK/gap/"
rm "$WORK/gap/a10.part2.quz"
status=0
"$QUZPACK" t "$WORK/gap/a10.part1.quz" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "quzpack t passed a volume set with a volume missing"
grep -q 'a10.part2.quz' "$WORK/log" || fail "quzpack t did not name the missing volume"

# A wrong password: 3. No password at all (data or headers encrypted): 255, with a hint.
status=0
SFX_TEST_PASSWORD=wrong "$QUZPACK" t --password-env SFX_TEST_PASSWORD "$WORK/a6.quz" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "quzpack t with a wrong password ended with $status"
for archive in a6 a8; do
    status=0
    "$QUZPACK" x "$WORK/$archive.quz" "$WORK/nopw-$archive" < /dev/null > "$WORK/log" 2>&1 || status=$?
    [ "$status" -eq 255 ] || fail "quzpack x on $archive without a password ended with $status"
    grep -q 'is encrypted: give its password with -p or --password-env NAME' "$WORK/log" || fail "$archive: no hint at the password options"
    only_whole_files "$WORK/nopw-$archive" "$archive without a password"
done

# An existing file: refused (9, named, kept), kept with -k, replaced with -f.
printf 'mine\n' > "$WORK/out3/text.txt"
status=0
"$QUZPACK" x "$WORK/a3.quz" "$WORK/out3" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -eq 9 ] || fail "quzpack x over existing files ended with $status"
grep -q 'text.txt exists and is kept (-f replaces existing files, -k keeps them)' "$WORK/log" || fail "the refused file is not named"
[ "$(cat "$WORK/out3/text.txt")" = mine ] || fail "an existing file was replaced without -f"
"$QUZPACK" x -k "$WORK/a3.quz" "$WORK/out3" < /dev/null > "$WORK/log" 2>&1 || fail "quzpack x -k"
[ "$(cat "$WORK/out3/text.txt")" = mine ] || fail "quzpack x -k replaced a file"
"$QUZPACK" x -f "$WORK/a3.quz" "$WORK/out3" < /dev/null > "$WORK/log" 2>&1 || fail "quzpack x -f"
cmp -s "$WORK/out3/text.txt" "$TREE/text.txt" || fail "quzpack x -f did not replace the file"

# Names never leave the destination. A name that climbs out ("..\..\evil.txt", written
# over a packed name of the same length, header check renewed) lands inside it...
mkdir -p "$WORK/climb/AA/BB"
printf 'climbed\n' > "$WORK/climb/AA/BB/evil.txt"
"$QUZPACK" a -m0 "$WORK/climb.quz" "$WORK/climb/." > /dev/null
python3 - "$WORK/climb.quz" << 'EOF'
import struct, sys, zlib
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
name = b"AA\\BB\\evil.txt"
at = data.index(name) - 32
size = struct.unpack_from("<H", data, at + 5)[0]
assert struct.unpack_from("<H", data, at)[0] == zlib.crc32(bytes(data[at + 2:at + size])) & 0xFFFF
data[at + 32:at + 32 + len(name)] = b"..\\..\\evil.txt"
struct.pack_into("<H", data, at, zlib.crc32(bytes(data[at + 2:at + size])) & 0xFFFF)
open(path, "wb").write(data)
EOF
mkdir -p "$WORK/deep/one/two"
"$QUZPACK" x "$WORK/climb.quz" "$WORK/deep/one/two/dest" < /dev/null > "$WORK/log" 2>&1 || fail "quzpack x on a climbing name"
[ "$(cat "$WORK/deep/one/two/dest/evil.txt")" = climbed ] || fail "the climbing name was not reduced into the destination"
[ "$(find "$WORK/deep" -name evil.txt | wc -l)" -eq 1 ] || fail "the climbing name reached outside: $(find "$WORK/deep" -name evil.txt)"
# ... and a folder below it that is a link to elsewhere is not written through (9).
mkdir -p "$WORK/linked" "$WORK/elsewhere"
ln -s "$WORK/elsewhere" "$WORK/linked/sub"
status=0
"$QUZPACK" x "$WORK/a1.quz" "$WORK/linked" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -eq 9 ] || fail "quzpack x through a linked folder ended with $status"
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "quzpack x wrote through a link: $(ls -A "$WORK/elsewhere")"
cmp -s "$WORK/linked/text.txt" "$TREE/text.txt" || fail "quzpack x left out the file beside the link"
echo "quzpack t and x: ok"
