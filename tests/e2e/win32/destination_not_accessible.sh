#!/bin/sh
# A destination that cannot be created: a box with the folder in quotes and "folder is
# not accessible" under the caption "Error", exit code 1, nothing extracted.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree"
printf 'payload\n' >"$tree/payload.txt"
pack -m3 "$WORK/tree.quz" "$tree/."
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"

mkdir "$WORK/out"
printf 'a file, not a folder\n' >"$WORK/out/blocker"
start_module "$WORK/out" "$WORK/setup.exe"
wait_window "$START_TITLE"
# The destination box has the focus with its text selected: typing replaces it.
expect_focus "$START_TITLE" 101
type_text 'blocker\inside'
keys Return
wait_window "Error"
message=$(probe list "Error")
case "$message" in *'"blocker\inside"\nfolder is not accessible'*) ;;
    *) fail "the box says: $message" ;; esac
screenshot destination-not-accessible
keys Return
expect_exit 1 30
[ "$(ls -A "$WORK/out")" = "blocker" ] || fail "something was extracted: $(ls -A "$WORK/out")"
note "ok"
