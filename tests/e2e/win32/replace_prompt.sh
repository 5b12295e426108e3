#!/bin/sh
# Files that exist in the destination bring up the replace prompt, with the existing
# file's size grouped by the user's thousands separator and both dates; "Yes to All"
# replaces this file and every later one without asking again.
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
note "ok"
