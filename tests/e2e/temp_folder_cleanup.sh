#!/bin/sh
# Nothing is left in the system's temporary folder: not by a temporary-mode run that is
# declined at its question or accepted, and not by the replays of the script fuzz
# target (whose TempMode inputs make a folder as a run does) and the header fuzz target.
# usage: temp_folder_cleanup.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

export HOME="$WORK/home" TMPDIR="$WORK/tmp"
mkdir -p "$HOME" "$TMPDIR" "$WORK/tree"
printf 'payload\n' > "$WORK/tree/payload.txt"
printf 'TempMode=Run it?@Installer\n' > "$WORK/script.txt"
"$QUZPACK" a -m0 -z"$WORK/script.txt" "$WORK/temp.quz" "$WORK/tree/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/temp.quz" "$WORK/temp.run" > /dev/null

status=0
(cd "$WORK" && printf 'n\n' | ./temp.run > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 255 ] || fail "declined run ended with $status"
[ -z "$(ls -A "$TMPDIR")" ] || fail "declined run left: $(ls -A "$TMPDIR")"

# An accepted run extracts there, and its folder goes at the end.
status=0
(cd "$WORK" && printf 'y\n' | ./temp.run > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "accepted run ended with $status"
[ -z "$(ls -A "$TMPDIR")" ] || fail "accepted run left: $(ls -A "$TMPDIR")"

for target in fuzz_script fuzz_header_reader; do
    REPLAY=$BUILD/$target
    if [ -x "$REPLAY" ]; then
        CORPUS=$(cd "$(dirname "$0")/../../fuzz/corpus/$target" && pwd)
        "$REPLAY" "$CORPUS" > "$WORK/log" 2>&1 || fail "the $target corpus does not replay"
        [ -z "$(ls -A "$TMPDIR")" ] || fail "the $target replay left: $(ls -A "$TMPDIR")"
    else
        echo "no $REPLAY: replay not checked"
    fi
done
grep -l 'TempMode' "$(dirname "$0")/../../fuzz/corpus/fuzz_script"/* > /dev/null || fail "no TempMode input in the corpus"
echo "temp folder cleanup: ok"
