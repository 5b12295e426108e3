#!/bin/sh
# setup.exe -s extracts a packed tree into the current folder without showing anything,
# and ends with exit code 0.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree/docs/deep/deeper" "$tree/empty folder" "$tree/with space"
printf 'hello\r\n' >"$tree/readme.txt"
head -c 300000 /dev/urandom >"$tree/docs/random.bin"
seq 1 50000 >"$tree/docs/deep/numbers.txt"
: >"$tree/docs/deep/deeper/empty.txt"
printf 'a file in a folder with a blank\n' >"$tree/with space/name with blanks.txt"
pack -m3 "$WORK/tree.quz" "$tree/."
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"

mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/setup.exe" -s
expect_exit 0 60
same_tree "$tree" "$WORK/out"
probe exists "$START_TITLE" && fail "a window stayed open"
note "ok"
