#!/bin/sh
# Cancel (Esc) before Install ends the run with exit code 255; nothing is extracted and
# the script's Setup program does not run.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree"
printf 'payload\n' >"$tree/payload.txt"
printf 'Setup=cmd /c echo ran>setup-ran.txt\r\n' >"$WORK/script.txt"
pack -m3 -z "$WORK/script.txt" "$WORK/tree.quz" "$tree/."
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"

mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/setup.exe"
wait_window "$START_TITLE"
keys Escape
expect_exit 255 30
[ -z "$(ls -A "$WORK/out")" ] || fail "files appeared after a cancel: $(ls -A "$WORK/out")"
note "ok"
