#!/bin/sh
# The packer's usage: --version, COMMAND --help, the exit codes in the usage, unknown
# options refused with the command's usage, and the
# module of sfx named by --module, with the old -m still working and saying so.
# usage: packer_usage.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

"$QUZPACK" --version > "$WORK/log" || fail "--version failed"
grep -q '^quzpack (Velmora SFX) [0-9]' "$WORK/log" || fail "--version: $(cat "$WORK/log")"

for command in a sfx l t x; do
    "$QUZPACK" "$command" --help > "$WORK/log" 2>&1 || fail "quzpack $command --help failed"
    grep -q "quzpack $command " "$WORK/log" || fail "quzpack $command --help does not show the command"
    grep -q '^  7  the command line' "$WORK/log" || fail "quzpack $command --help lists no exit codes"
done
# An unknown option: 7, the option named, and the usage of the command that was meant.
for command in a sfx l t x; do
    status=0
    "$QUZPACK" "$command" --bogus x.quz y > "$WORK/log" 2>&1 || status=$?
    [ "$status" -eq 7 ] || fail "an unknown option of $command ended with $status"
    grep -q '^quzpack: unknown option --bogus$' "$WORK/log" || fail "$command: the unknown option is not named"
    grep -q "^  quzpack $command " "$WORK/log" || fail "$command: no usage after the unknown option"
done

mkdir -p "$WORK/tree"
printf 'x\n' > "$WORK/tree/x.txt"
"$QUZPACK" a -m3 "$WORK/x.quz" "$WORK/tree/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/x.quz" "$WORK/new.run" > /dev/null 2> "$WORK/log" || fail "--module failed"
[ ! -s "$WORK/log" ] || fail "--module said: $(cat "$WORK/log")"
"$QUZPACK" sfx --module="$MODULE" "$WORK/x.quz" "$WORK/inline.run" > /dev/null || fail "--module= failed"
"$QUZPACK" sfx -m "$MODULE" "$WORK/x.quz" "$WORK/old.run" > /dev/null 2> "$WORK/log" || fail "-m failed"
grep -q 'note: -m in quzpack sfx names the module; write --module' "$WORK/log" || fail "-m without a note"
cmp -s "$WORK/new.run" "$WORK/old.run" || fail "-m and --module made different self-extractors"
echo "packer usage: ok"
