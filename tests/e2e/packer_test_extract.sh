#!/bin/sh
# quzpack t and quzpack x read what the packer wrote with the module's own reader and
# decoders: every kind of archive tests clean and extracts to the same tree; damaged
# data gives the module's 3 and no damaged file; a wrong or missing password is no success.
# usage: packer_test_extract.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

TREE=$WORK/tree
mkdir -p "$TREE/sub/deeper" "$TREE/empty"
awk 'BEGIN { srand(5); for (i = 0; i < 60000; i++) printf "line %d %d\n", i, int(rand() * 1000) }' > "$TREE/text.txt"
awk 'BEGIN { srand(9); for (i = 0; i < 200000; i++) printf "%c", int(rand() * 256) }' > "$TREE/sub/random.bin"
printf 'deep\n' > "$TREE/sub/deeper/file.txt"
export SFX_TEST_PASSWORD='Packer-Pw'

n=0
for kind in "-m0" "-m1" "-m3" "-m5" "-m3 -s" "-m3 -p" "-m3 -hp" "-m3 -s -hp" "-m0 -v 100k" "-m3 -s -v 150k"; do
    n=$((n + 1))
    password=""
    case "$kind" in *-p* | *-hp*) password="--password-env SFX_TEST_PASSWORD" ;; esac
    # shellcheck disable=SC2086
    "$QUZPACK" a $kind $password "$WORK/a$n.quz" "$TREE/." > /dev/null || fail "packing $kind"
    first=$WORK/a$n.quz
    [ -f "$first" ] || first=$WORK/a$n.part1.quz
    # shellcheck disable=SC2086
    "$QUZPACK" t $password "$first" < /dev/null > "$WORK/log" 2>&1 || fail "quzpack t on $kind"
    grep -q '^Tested 3 files, 3 folders' "$WORK/log" || fail "quzpack t on $kind: no summary"
    # shellcheck disable=SC2086
    "$QUZPACK" x $password "$first" "$WORK/out$n" < /dev/null > "$WORK/log" 2>&1 || fail "quzpack x on $kind"
    diff -r "$TREE" "$WORK/out$n" > /dev/null || fail "quzpack x on $kind: the trees differ"
done

# Damaged data: 3, nothing of the damaged file left behind
cp "$WORK/a1.quz" "$WORK/bad.quz"
offset=$(grep -abo 'line 30000 ' "$WORK/bad.quz" | head -n 1 | cut -d: -f1)
printf 'X' | dd of="$WORK/bad.quz" bs=1 seek="$offset" conv=notrunc 2> /dev/null
status=0
"$QUZPACK" t "$WORK/bad.quz" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "quzpack t on damaged data ended with $status"
status=0
"$QUZPACK" x "$WORK/bad.quz" "$WORK/bad" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "quzpack x on damaged data ended with $status"
[ ! -e "$WORK/bad/text.txt" ] || fail "quzpack x kept the damaged file"
[ -f "$WORK/bad/sub/random.bin" ] || fail "quzpack x stopped at the damaged file"

# A truncated archive and a file that is no archive are not reported as success
head -c 100000 "$WORK/a3.quz" > "$WORK/short.quz"
status=0
"$QUZPACK" t "$WORK/short.quz" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "quzpack t passed a truncated archive"
status=0
"$QUZPACK" t "$TREE/text.txt" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "quzpack t passed a file that is no archive"

# A wrong password: 3, no answer at all: 255
status=0
SFX_TEST_PASSWORD=wrong "$QUZPACK" t --password-env SFX_TEST_PASSWORD "$WORK/a6.quz" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "quzpack t with a wrong password ended with $status"
status=0
"$QUZPACK" t "$WORK/a7.quz" < /dev/null > "$WORK/log" 2>&1 || status=$?
[ "$status" -eq 255 ] || fail "quzpack t without the password of encrypted headers ended with $status"
echo "quzpack t and x: ok"
