#!/bin/sh
# Silent modes beyond the plain switch: a script line "Silent" shows the dialog and starts
# at once (the destination box disabled); a silent run that meets an error shows the
# summary and then the dialog with its log and "Close".
. "$(dirname "$0")/lib/common.sh"

# "Silent" in the script: no key is pressed, the run ends by itself.
tree=$WORK/tree
mkdir -p "$tree/sub"
seq 1 1000 >"$tree/sub/numbers.txt"
printf 'Silent\r\nPath=.\\chosen\r\n' >"$WORK/script.txt"
pack -m3 -z "$WORK/script.txt" "$WORK/tree.quz" "$tree/."
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"
mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/setup.exe"
expect_exit 0 60
same_tree "$tree" "$WORK/out/chosen"

# -s with a damaged file: the summary box, then the dialog with the log and Close.
damaged=$WORK/damaged
mkdir -p "$damaged"
i=0
while [ $i -lt 100 ]; do printf 'DAMAGE-ME-PLEASE' ; i=$((i + 1)); done >"$damaged/file.txt"
pack -m0 "$WORK/damaged.quz" "$damaged/."
offset=$(grep -obUa 'DAMAGE-ME-PLEASE' "$WORK/damaged.quz" | head -n 1 | cut -d: -f1)
printf 'X' | dd of="$WORK/damaged.quz" bs=1 seek=$((offset + 50)) conv=notrunc 2>/dev/null
make_sfx "$WORK/damaged.quz" "$WORK/damaged.exe"
mkdir "$WORK/out2"
start_module "$WORK/out2" "$WORK/damaged.exe" -s
wait_window "Error"
keys Return
wait_window "$START_TITLE"
expect_text "$START_TITLE" 1 "Close"
case "$(control_text "$START_TITLE" 103)" in *"CRC failed in file.txt"*) ;;
    *) fail "the log shows \"$(control_text "$START_TITLE" 103)\"" ;; esac
keys Return
expect_exit 3 30
note "ok"
