#!/bin/sh
# One password limit for the packer and the module: a password of 127 bytes (the most
# the module holds) packs and extracts, one of 128 is refused by the packer, and the
# packer's help states the limit.
# usage: password_limit.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

mkdir -p "$WORK/tree"
printf 'secret content\n' > "$WORK/tree/secret.txt"
"$QUZPACK" --help 2>&1 | grep -q 'a password has 1 to 127 bytes' || fail "the help does not state the limit"

LONGEST=$(printf '%0127d' 7)
QUZ_TEST_PASSWORD="${LONGEST}x" "$QUZPACK" a -m3 -p --password-env QUZ_TEST_PASSWORD "$WORK/over.quz" "$WORK/tree/." \
    > "$WORK/log" 2>&1 && fail "a password of 128 bytes was taken"
grep -q '127 bytes' "$WORK/log" || fail "the refusal does not name the limit"

QUZ_TEST_PASSWORD=$LONGEST "$QUZPACK" a -m3 -p --password-env QUZ_TEST_PASSWORD "$WORK/longest.quz" "$WORK/tree/." \
    > "$WORK/log" 2>&1 || fail "a password of 127 bytes was refused"
"$QUZPACK" sfx --module "$MODULE" "$WORK/longest.quz" "$WORK/longest.run" > /dev/null
mkdir "$WORK/out"
status=0
(cd "$WORK/out" && printf '%s\n' "$LONGEST" | "$WORK/longest.run" > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "extracting with the 127-byte password ended with $status"
[ "$(cat "$WORK/out/secret.txt")" = "secret content" ] || fail "the file did not come back"
echo "password limit: ok"
