#!/bin/sh
# Files that exist in the destination bring up the replace prompt, with the existing
# file's size grouped by the user's thousands separator and both dates; "Yes to All"
# replaces this file and every later one without asking again. Rename extracts under the
# name typed in the rename prompt; Cancel ends the run (exit code 255) after the dialog
# has shown "Close".
. "$(dirname "$0")/lib/common.sh"

REPLACE_TITLE="Confirm file replace"
tree=$WORK/tree
mkdir -p "$tree"
head -c 777777 /dev/urandom >"$tree/a-big.bin"
printf 'new b\n' >"$tree/b.txt"
printf 'new c\n' >"$tree/c.txt"
pack -m0 "$WORK/tree.quz" "$tree/."
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"

mkdir "$WORK/out"
head -c 1234567 /dev/zero >"$WORK/out/a-big.bin"
printf 'old b\n' >"$WORK/out/b.txt"
chmod a-w "$WORK/out/b.txt"  # read-only: replacing clears the attribute first

start_module "$WORK/out" "$WORK/setup.exe"
wait_window "$START_TITLE"
keys Return
wait_window "$REPLACE_TITLE"
screenshot replace-prompt

expect_text "$REPLACE_TITLE" 104 "1,234,567 bytes"
expect_text "$REPLACE_TITLE" 105 "777,777 bytes"
for id in 106 107; do
    case "$(control_text "$REPLACE_TITLE" $id)" in "modified on "?*) ;;
        *) fail "date line $id shows \"$(control_text "$REPLACE_TITLE" $id)\"" ;; esac
done
case "$(control_text "$REPLACE_TITLE" 101)" in *a-big.bin) ;; *) fail "the prompt names another file" ;; esac

keys alt+a
expect_exit 0 60
same_tree "$tree" "$WORK/out"

# Rename: the new file goes under the typed name, the old one stays.
RENAME_TITLE="Rename"
mkdir "$WORK/renamed"
printf 'old c\n' >"$WORK/renamed/c.txt"
start_module "$WORK/renamed" "$WORK/setup.exe"
wait_window "$START_TITLE"
keys Return
wait_window "$REPLACE_TITLE"
keys alt+r
wait_window "$RENAME_TITLE"
expect_text "$RENAME_TITLE" 101 "c.txt"
expect_focus "$RENAME_TITLE" 102
type_text "c-new.txt"
keys Return
expect_exit 0 60
[ "$(cat "$WORK/renamed/c.txt")" = "old c" ] || fail "the existing c.txt was changed"
cmp -s "$tree/c.txt" "$WORK/renamed/c-new.txt" || fail "the new file is not under the new name"

# Cancel in the prompt: the run stops; the dialog shows its log with Close until the
# user closes it.
printf 'Title=Cancelled run\r\n' >"$WORK/script.txt"
pack -m0 -z "$WORK/script.txt" "$WORK/titled.quz" "$tree/."
make_sfx "$WORK/titled.quz" "$WORK/titled.exe"
mkdir "$WORK/cancelled"
printf 'old b\n' >"$WORK/cancelled/b.txt"
start_module "$WORK/cancelled" "$WORK/titled.exe"
wait_window "Cancelled run"
keys Return
wait_window "$REPLACE_TITLE"
keys alt+c
wait_gone "$REPLACE_TITLE"
expect_text "Cancelled run" 1 "Close"
[ "$(probe state "Cancelled run" 1)" = 11 ] || fail "Close cannot be pressed"
keys Return
expect_exit 255 30
[ "$(cat "$WORK/cancelled/b.txt")" = "old b" ] || fail "the existing b.txt was changed"
[ ! -e "$WORK/cancelled/c.txt" ] || fail "files after the cancelled one were extracted"
note "ok"
