#!/bin/sh
# Browse fills the destination box. A destination that cannot be created: a box with the folder in quotes and "folder is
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
# Browse chooses a folder for the destination box (the tree starts at the desktop).
keys alt+w
wait_window "Browse for Folder"
keys Return
wait_gone "Browse for Folder"
case "$(control_text "$START_TITLE" 101)" in *Desktop) ;;
    *) fail "after Browse the destination is \"$(control_text "$START_TITLE" 101)\"" ;; esac
# The label's mnemonic goes to the destination box; the typed text replaces its text.
keys alt+d
expect_focus "$START_TITLE" 101
keys Home shift+End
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
