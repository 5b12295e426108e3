#!/bin/sh
# What the Linux module hands over and shows fits Linux: "sfxname" holds the module's
# path with slashes, and the closing summaries speak of no Windows and no information
# window.
# usage: linux_texts.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

export HOME="$WORK/home" VELMORA_MARK="$WORK/sfxname"
mkdir -p "$HOME" "$WORK/tree/sub" "$WORK/out" "$WORK/elsewhere"
printf '#!/bin/sh\nprintf "%%s" "$sfxname" > "$VELMORA_MARK"\n' > "$WORK/tree/setup.sh"
printf 'text\n' > "$WORK/tree/sub/a.txt"
printf 'Setup=setup.sh\n' > "$WORK/script.txt"
"$QUZPACK" a -m0 -z"$WORK/script.txt" "$WORK/app.quz" "$WORK/tree/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/app.quz" "$WORK/app.run" > /dev/null
rm "$WORK/script.txt"

status=0
(cd "$WORK/out" && "$WORK/app.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the run ended with $status"
waited=0
while [ ! -s "$VELMORA_MARK" ] && [ "$waited" -lt 50 ]; do sleep 0.1; waited=$((waited + 1)); done
[ "$(cat "$VELMORA_MARK")" = "$WORK/app.run" ] || fail "sfxname is \"$(cat "$VELMORA_MARK")\""

# A link where a folder goes: the file below it is not created.
rm -rf "$WORK/out"
mkdir -p "$WORK/out"
ln -s "$WORK/elsewhere" "$WORK/out/sub"
status=0
(cd "$WORK/out" && "$WORK/app.run" < /dev/null > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 9 ] || fail "the run with a file it cannot create ended with $status"
grep -q 'Some files could not be created' "$WORK/log" || fail "no closing summary"
! grep -qi 'windows\|information window' "$WORK/log" || fail "the summary speaks of Windows"
echo "linux texts: ok"
