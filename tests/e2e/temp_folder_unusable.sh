#!/bin/sh
# Temporary mode whose folder cannot be made (TMPDIR missing, a file, read-only or too
# long): the run finds the folder not accessible and ends with the warning code;
# nothing is extracted into the current folder and Setup is not run.
# usage: temp_folder_unusable.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

export HOME="$WORK/home" VELMORA_MARK="$WORK/setup-ran"
mkdir -p "$HOME"
TREE=$WORK/tree
mkdir -p "$TREE"
printf '#!/bin/sh\ntouch "$VELMORA_MARK"\n' > "$TREE/setup.sh"
printf 'archived\n' > "$TREE/app.txt"
cat > "$WORK/script.txt" <<'SCRIPT'
TempMode
Overwrite=1
Setup=setup.sh
SCRIPT
"$QUZPACK" a -m0 -z"$WORK/script.txt" "$WORK/temp.quz" "$TREE/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/temp.quz" "$WORK/temp.run" > /dev/null

mkdir -p "$WORK/readonly"
chmod a-w "$WORK/readonly"
: > "$WORK/a-file"
long=$WORK/$(printf '%0200d' 0)/$(printf '%0200d' 0)/$(printf '%0200d' 0)/$(printf '%0200d' 0)/$(printf '%0200d' 0)

for tmp in "$WORK/missing" "$WORK/a-file" "$WORK/readonly" "$long"; do
    # Root writes into read-only folders: nothing to show there.
    [ "$tmp" = "$WORK/readonly" ] && [ "$(id -u)" -eq 0 ] && continue
    rm -rf "$WORK/here"
    mkdir -p "$WORK/here"
    printf 'mine\n' > "$WORK/here/app.txt"
    status=0
    (cd "$WORK/here" && TMPDIR=$tmp "$WORK/temp.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
    [ "$status" -eq 1 ] || fail "TMPDIR=$tmp: run ended with $status"
    [ "$(cat "$WORK/here/app.txt")" = mine ] || fail "TMPDIR=$tmp: the user's file was replaced"
    [ "$(ls -A "$WORK/here")" = app.txt ] || fail "TMPDIR=$tmp: extracted into the current folder"
    [ ! -e "$VELMORA_MARK" ] || fail "TMPDIR=$tmp: Setup ran"
    [ ! -e "$WORK/missing" ] || fail "TMPDIR=$tmp: the missing temporary folder was made"
    grep -q "not accessible" "$WORK/log" || fail "TMPDIR=$tmp: not reported"
done
echo "temp folder unusable: ok"
