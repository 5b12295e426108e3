#!/bin/sh
# The dialog stays responsive while a large file is extracted: Cancel pressed during the
# extraction ends the run with exit code 255, the unfinished file is deleted, and the
# file extracted before it stays complete.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree"
printf 'extracted before the large one\n' >"$tree/a-first.txt"
head -c 700000000 /dev/urandom >"$tree/big.bin"
pack -m0 "$WORK/tree.quz" "$tree/."
rm "$tree/big.bin"
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"
rm "$WORK/tree.quz"

mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/setup.exe"
wait_window "$START_TITLE"
keys Return

# Cancel as soon as the large file is under way.
waited=0
until control_text "$START_TITLE" 103 | grep -q "Extracting big.bin"; do
    [ -f "$MODULE_RC_FILE" ] && fail "the run ended before Cancel could be pressed"
    [ $waited -lt 300 ] || fail "the large file never started"
    sleep 0.1
    waited=$((waited + 1))
done
click "$START_TITLE" 2
code=$(wait_exit 60)
[ "$code" != 0 ] || fail "the extraction ended before the cancel took effect (too fast a machine?)"
[ "$code" = 255 ] || fail "exit code $code, expected 255"
[ ! -e "$WORK/out/big.bin" ] || fail "the unfinished big.bin was left behind ($(stat -c %s "$WORK/out/big.bin") bytes)"
cmp -s "$tree/a-first.txt" "$WORK/out/a-first.txt" || fail "a-first.txt is missing or damaged"
note "ok"
