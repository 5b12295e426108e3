#!/bin/sh
# A multi-volume self-extractor whose second volume is elsewhere: the next-volume prompt
# names the missing volume, takes its new place typed by the user, and the extraction
# goes on to the end. Cancel in the prompt gives up.
. "$(dirname "$0")/lib/common.sh"

VOLUME_TITLE="Next volume is required"
tree=$WORK/tree
mkdir -p "$tree"
printf 'first\n' >"$tree/a.txt"
head -c 300000 /dev/urandom >"$tree/big.bin"
pack -m0 -v 120k "$WORK/arc.quz" "$tree/."
mkdir "$WORK/disk" "$WORK/disk2"
"$QUZPACK" sfx -f --module "$MODULE" "$WORK/arc.part1.quz" "$WORK/disk/setup.exe" >/dev/null || fail "quzpack sfx"
[ -f "$WORK/disk/setup.part3.quz" ] || fail "unexpected volume names: $(ls "$WORK/disk")"
# The later volumes are looked for beside the one read before them.
mv "$WORK/disk/setup.part2.quz" "$WORK/disk/setup.part3.quz" "$WORK/disk2/"

mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/disk/setup.exe"
wait_window "$START_TITLE"
keys Return
wait_window "$VOLUME_TITLE"
screenshot next-volume-prompt
case "$(control_text "$VOLUME_TITLE" 101)" in *'setup.part2.quz') ;;
    *) fail "the prompt asks for \"$(control_text "$VOLUME_TITLE" 101)\"" ;; esac
expect_focus "$VOLUME_TITLE" 101
type_text "Z:$(echo "$WORK/disk2/setup.part2.quz" | tr '/' '\\')"
keys Return
expect_exit 0 60
same_tree "$tree" "$WORK/out"

# Giving up: the extraction ends with errors and the unfinished file is not left behind.
mkdir "$WORK/out2"
start_module "$WORK/out2" "$WORK/disk/setup.exe"
wait_window "$START_TITLE"
keys Return
wait_window "$VOLUME_TITLE"
keys Escape
wait_window "Error"
keys Return
case "$(control_text "$START_TITLE" 103)" in *"The required volume is absent"*) ;;
    *) fail "the log shows \"$(control_text "$START_TITLE" 103)\"" ;; esac
expect_text "$START_TITLE" 1 "Close"
keys Return
code=$(wait_exit 30)
[ "$code" != 0 ] || fail "giving up on a volume ended with exit code 0"
[ ! -e "$WORK/out2/big.bin" ] || fail "the unfinished big.bin was left behind"
note "ok"
