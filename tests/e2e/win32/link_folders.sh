#!/bin/sh
# setup.exe -s where the destination already holds a link, under the name of an archived
# folder, to a folder elsewhere: nothing is written through it, the entry is reported as
# not created (the summary box, exit code 9), and the other files are extracted. Wine shows a link to a
# folder as a reparse point.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree/sub"
printf 'archived\r\n' >"$tree/sub/file.txt"
printf 'top\r\n' >"$tree/top.txt"
pack -m3 "$WORK/tree.quz" "$tree/."
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"

mkdir -p "$WORK/out" "$WORK/elsewhere"
printf 'keep\n' >"$WORK/elsewhere/file.txt"
ln -s "$WORK/elsewhere" "$WORK/out/sub"
start_module "$WORK/out" "$WORK/setup.exe" -s
wait_window "Error"
case "$(probe list "Error")" in *"Some files could not be created."*) ;;
    *) fail "the summary says: $(probe list "Error")" ;; esac
keys Return
wait_gone "Error"
log=$(control_text "$START_TITLE" 103)
case "$log" in *'Cannot create folder sub'*) ;; *) fail "the log shows: $log" ;; esac
screenshot link-folders-refused
keys Return
expect_exit 9 30
[ "$(cat "$WORK/elsewhere/file.txt")" = keep ] || fail "a file was written through the link"
[ "$(ls -A "$WORK/elsewhere")" = file.txt ] || fail "something new outside: $(ls -A "$WORK/elsewhere")"
[ -L "$WORK/out/sub" ] || fail "the link itself was replaced"
[ -f "$WORK/out/top.txt" ] || fail "top.txt was not extracted"
note "ok"
