#!/bin/sh
# The script of a self-extractor at work on Linux: a Presetup program that is waited for
# and gets the module's command tail, Delete confined to the destination, a Setup program,
# a shortcut as a desktop entry, the remembered destination, and temporary mode whose
# folder is gone after the run.
# usage: script_commands.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

export HOME="$WORK/home" TMPDIR="$WORK/tmp" VELMORA_MARK="$WORK/setup.txt"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DESKTOP_DIR || true
mkdir -p "$HOME" "$TMPDIR"

TREE=$WORK/tree
mkdir -p "$TREE"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "$VELMORA_MARK"\npwd >> "$VELMORA_MARK"\n' > "$TREE/setup.sh"
printf '#!/bin/sh\necho application\n' > "$TREE/app.bin"
chmod 755 "$TREE/app.bin"

cat > "$WORK/script.txt" <<'SCRIPT'
;The destination below the current folder, remembered for the next run
SavePath
Path=.\out
Presetup=prep.sh one "two three"
Delete=*.tmp
Delete=..\*
Delete=..\outside.tmp
Setup=setup.sh first
Shortcut=D,app.bin,,My application,App
SCRIPT
"$QUZPACK" a -m0 -z"$WORK/script.txt" "$WORK/app.quz" "$TREE/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/app.quz" "$WORK/setup.run" > /dev/null

# The destination holds a Presetup program and a file to delete before the run.
mkdir -p "$WORK/out"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > presetup.txt\n' > "$WORK/out/prep.sh"
chmod 755 "$WORK/out/prep.sh"
printf 'old\n' > "$WORK/out/old.tmp"
printf 'keep\n' > "$WORK/outside.tmp"

status=0
(cd "$WORK" && ./setup.run -s /D=x < /dev/null) || status=$?
[ "$status" -eq 0 ] || fail "run ended with $status"

[ "$(cat "$WORK/out/presetup.txt")" = "$(printf 'one\ntwo three\n-s\n/D=x')" ] \
    || fail "Presetup arguments: $(cat "$WORK/out/presetup.txt")"
[ ! -e "$WORK/out/old.tmp" ] || fail "Delete left old.tmp"
[ "$(cat "$WORK/outside.tmp")" = keep ] || fail "Delete reached outside the destination"
[ -f "$WORK/setup.run" ] && [ -f "$WORK/script.txt" ] || fail "Delete removed files beside the destination"
[ "$(sh "$WORK/out/app.bin")" = application ] || fail "app.bin not extracted"
[ "$(cat "$VELMORA_MARK")" = "$(printf 'first\n-s\n/D=x\n%s' "$WORK/out")" ] \
    || fail "Setup arguments: $(cat "$VELMORA_MARK")"
grep -q "^Exec=\"$WORK/out/app.bin\"\$" "$HOME/Desktop/App.desktop" || fail "shortcut: $(cat "$HOME/Desktop/App.desktop")"
grep -q '^Comment=My application$' "$HOME/Desktop/App.desktop" || fail "shortcut description"
grep -q "^out	" "$HOME/.config/velmora-sfx/saved-paths" || fail "destination not remembered"

# ---- temporary mode: extract into a fresh folder, run Setup there, remove the folder
cat > "$WORK/temp.txt" <<'SCRIPT'
TempMode=Run the installer?@Installer
Setup=setup.sh temp
SCRIPT
"$QUZPACK" a -m0 -z"$WORK/temp.txt" "$WORK/temp.quz" "$TREE/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/temp.quz" "$WORK/temp.run" > /dev/null
rm -f "$VELMORA_MARK"
status=0
(cd "$WORK" && ./temp.run -s < /dev/null) || status=$?
[ "$status" -eq 0 ] || fail "temporary run ended with $status"
[ "$(head -n 2 "$VELMORA_MARK")" = "$(printf 'temp\n-s')" ] || fail "temporary Setup: $(cat "$VELMORA_MARK")"
[ "$(tail -n 1 "$VELMORA_MARK")" = "$TMPDIR/QuzSFX0" ] || fail "Setup ran in $(tail -n 1 "$VELMORA_MARK")"
[ ! -e "$TMPDIR/QuzSFX0" ] || fail "temporary folder left behind"
echo "script commands: ok"
