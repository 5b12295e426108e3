#!/bin/sh
# The native module asks for a password on a terminal with echo off: the typed password
# never appears on the screen, and the encrypted file extracts with it.
set -eu
. "$(dirname "$0")/lib/common.sh" "$1"

mkdir -p "$WORK/tree"
printf 'secret payload\n' > "$WORK/tree/note.txt"
SFX_TEST_PASSWORD='Tty-Typed-Pw' "$QUZPACK" a -p --password-env SFX_TEST_PASSWORD -f \
    "$WORK/app.quz" "$WORK/tree/." > /dev/null
"$QUZPACK" sfx -f --module "$MODULE" "$WORK/app.quz" "$WORK/setup.run" > /dev/null
mkdir -p "$WORK/out"

# A pseudo-terminal drives the module: wait for the question, type the password, keep
# everything the terminal showed.
"$TERMINAL" --timeout 30 --cwd "$WORK/out" --answer "Enter the password=>Tty-Typed-Pw" \
    "$WORK/log" "$WORK/setup.run" -s || fail "module on a terminal failed"
grep -q '<<Enter the password>>' "$WORK/log" || fail "the module did not ask for the password"

grep -q 'Tty-Typed-Pw' "$WORK/log" && fail "the password was echoed on the terminal"
[ "$(cat "$WORK/out/note.txt")" = "secret payload" ] || fail "note.txt was not extracted"
echo "password on a terminal: ok"
