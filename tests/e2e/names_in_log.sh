#!/bin/sh
# The log names what is created, one line per name: a line feed inside an entry name is
# shown as '?' and cannot forge a line of its own, and a Unicode name holding "*" or "?"
# (which Linux creates as it is) is shown by that name, not by an unrelated narrow one.
# usage: names_in_log.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

TREE=$WORK/tree
mkdir -p "$TREE"
printf 'one\n' > "$TREE/evilZExtracting settings OK"
# The packer refuses line feeds, "*" and "?" in names: pack with stand-ins and put them into the
# stored UTF-8 names afterwards, with the header checks made right again.
printf 'two\n' > "$TREE/starX€.txt"
printf 'three\n' > "$TREE/askY€.txt"
"$QUZPACK" a -m0 --names=utf8 "$WORK/names.quz" "$TREE/." > /dev/null
python3 - "$WORK/names.quz" <<'PATCH'
import sys, zlib
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
for old, new in ((b"evilZExtracting", b"evil\nExtracting"), (b"starX\xe2\x82\xac", b"star*\xe2\x82\xac"), (b"askY\xe2\x82\xac", b"ask?\xe2\x82\xac")):
    at = data.index(old)
    for start in range(at - 1, max(at - 300, 0), -1):
        size = data[start + 5] | data[start + 6] << 8
        crc = data[start] | data[start + 1] << 8
        if data[start + 2] == 0x74 and start + size > at and zlib.crc32(bytes(data[start + 2:start + size])) & 0xFFFF == crc:
            break
    else:
        sys.exit("no file header around %r" % old)
    data[at:at + len(old)] = new
    crc = zlib.crc32(bytes(data[start + 2:start + size])) & 0xFFFF
    data[start:start + 2] = bytes((crc & 0xFF, crc >> 8))
open(path, "wb").write(data)
PATCH
"$QUZPACK" sfx --module "$MODULE" "$WORK/names.quz" "$WORK/names.run" > /dev/null

mkdir "$WORK/out"
status=0
(cd "$WORK/out" && "$WORK/names.run" < /dev/null > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the run ended with $status"
! grep -qx 'Extracting settings OK' "$WORK/log" || fail "a name forged a log line"
grep -qx 'Extracting evil?Extracting settings OK' "$WORK/log" || fail "the name with a line feed is not shown as one line"
for name in 'star*€.txt' 'ask?€.txt'; do
    [ -f "$WORK/out/$name" ] || fail "$name was not created as it is: $(ls "$WORK/out")"
    grep -qxF "Extracting $name" "$WORK/log" || fail "$name is not named in the log"
done
[ "$(grep -c '^Extracting ' "$WORK/log")" -eq 3 ] || fail "three files, but the log says otherwise"
echo "names in log: ok"
