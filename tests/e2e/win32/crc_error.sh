#!/bin/sh
# A file whose data was damaged: "CRC failed in ..." appears in the log in the error
# style (bold, dark red), the damaged file is deleted, the summary box names corrupt
# installation files, and the dialog stays open with "Close"; Close ends the run with
# exit code 3.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree"
printf 'intact\n' >"$tree/good.txt"
i=0
while [ $i -lt 200 ]; do printf 'DAMAGE-ME-PLEASE' ; i=$((i + 1)); done >"$tree/damaged.txt"
pack -m0 "$WORK/tree.quz" "$tree/."
offset=$(grep -obUa 'DAMAGE-ME-PLEASE' "$WORK/tree.quz" | head -n 1 | cut -d: -f1)
[ -n "$offset" ] || fail "the stored data was not found in the archive"
printf 'X' | dd of="$WORK/tree.quz" bs=1 seek=$((offset + 100)) conv=notrunc 2>/dev/null
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"

mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/setup.exe"
wait_window "$START_TITLE"
keys Return
wait_window "Error"
case "$(probe list "Error")" in *"Some installation files are corrupt."*) ;;
    *) fail "the summary says: $(probe list "Error")" ;; esac
keys Return
wait_gone "Error"

expect_text "$START_TITLE" 1 "Close"
log=$(control_text "$START_TITLE" 103)
case "$log" in *"CRC failed in damaged.txt"*) ;; *) fail "the log shows: $log" ;; esac
sleep 1
screenshot start-dialog-log-after-error
# The error line is drawn in dark red (160, 0, 0); the normal lines are not.
red=$(convert "$ARTIFACTS/start-dialog-log-after-error.png" -fuzz 12% -fill black +opaque 'rgb(160,0,0)' \
    -fill white -opaque 'rgb(160,0,0)' -format '%[fx:int(mean*w*h)]' info: 2>/dev/null || echo 0)
[ "${red:-0}" -gt 30 ] || fail "no dark red error line in the screenshot ($red pixels)"

[ ! -e "$WORK/out/damaged.txt" ] || fail "the damaged file was left behind"
[ -f "$WORK/out/good.txt" ] || fail "the intact file is missing"
keys Return
expect_exit 3 30
note "ok"
