#!/bin/sh
# The start dialog without a script: the default text (through the browser control,
# which cannot load it here, and the plain-text fallback) and the current folder as
# destination. The keyboard moves through the controls, Install by Enter extracts and the
# dialog ends.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree/sub"
printf 'one\n' >"$tree/one.txt"
seq 1 20000 >"$tree/sub/two.txt"
pack -m3 "$WORK/tree.quz" "$tree/."
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"

mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/setup.exe"
wait_window "$START_TITLE" 60
screenshot start-dialog-default-text

# The destination box proposes the folder the module was started in; the text area
# shows the default text as plain text.
destination=$(control_text "$START_TITLE" 101)
case "$destination" in *out) ;; *) fail "destination box shows \"$destination\"" ;; esac
text=$(control_text "$START_TITLE" 103)
case "$text" in " Press Install button to start extraction."*"created automatically before extraction."*) ;;
    *) fail "text area shows \"$text\"" ;; esac
expect_text "$START_TITLE" 1 "Install"

# Tab walks destination, Browse, text, Install; Enter on Install starts the extraction.
expect_focus "$START_TITLE" 101
keys Tab
expect_focus "$START_TITLE" 102
keys Tab
expect_focus "$START_TITLE" 103
keys Tab
expect_focus "$START_TITLE" 1
keys Return
expect_exit 0 60
same_tree "$tree" "$WORK/out"
note "ok"
