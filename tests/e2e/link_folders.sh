#!/bin/sh
# No folder below the destination is entered through a symbolic link: an archived
# folder whose name is taken by a link to a folder elsewhere is not written through and
# is reported as not created. The
# destination itself, and a Path= the script names, may be links.
# usage: link_folders.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

TREE=$WORK/tree
mkdir -p "$TREE/sub/deeper"
printf 'archived\n' > "$TREE/sub/file.txt"
printf 'archived deeper\n' > "$TREE/sub/deeper/more.txt"
printf 'top\n' > "$TREE/top.txt"
"$QUZPACK" a -m0 "$WORK/tree.quz" "$TREE/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/tree.quz" "$WORK/tree.run" > /dev/null
# The folder entry is refused, and each file below it is refused on its own.
for archive in tree; do
    rm -rf "$WORK/out" "$WORK/elsewhere"
    mkdir -p "$WORK/out" "$WORK/elsewhere/deeper"
    printf 'keep\n' > "$WORK/elsewhere/file.txt"
    ln -s "$WORK/elsewhere" "$WORK/out/sub"
    status=0
    (cd "$WORK/out" && "$WORK/$archive.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
    [ "$status" -eq 9 ] || fail "$archive: run through a linked folder ended with $status"
    [ "$(cat "$WORK/elsewhere/file.txt")" = keep ] || fail "$archive: file overwritten through the link"
    [ -z "$(ls -A "$WORK/elsewhere/deeper")" ] || fail "$archive: file created through the link"
    [ "$(find "$WORK/elsewhere" | wc -l)" -eq 3 ] || fail "$archive: something new outside: $(find "$WORK/elsewhere")"
    [ -L "$WORK/out/sub" ] || fail "$archive: the link itself was replaced"
    [ "$(cat "$WORK/out/top.txt")" = top ] || fail "$archive: the other file was not extracted"
    grep -q 'sub.file.txt' "$WORK/log" || fail "$archive: the refused file is not reported"
    grep -q "^Cannot create folder sub$" "$WORK/log" || fail "$archive: the refused folder is not reported"
done

# A link two levels down is refused as well.
rm -rf "$WORK/out" "$WORK/elsewhere"
mkdir -p "$WORK/out/sub" "$WORK/elsewhere"
ln -s "$WORK/elsewhere" "$WORK/out/sub/deeper"
status=0
(cd "$WORK/out" && "$WORK/tree.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 9 ] || fail "run through a linked inner folder ended with $status"
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "file created through the inner link"
[ "$(cat "$WORK/out/sub/file.txt")" = archived ] || fail "sub/file.txt not extracted"

# The destination is a link, named by Path=: the user's or the packager's choice.
printf 'Path=.\\dest\n' > "$WORK/script.txt"
"$QUZPACK" a -m0 -z"$WORK/script.txt" "$WORK/path.quz" "$TREE/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/path.quz" "$WORK/path.run" > /dev/null
rm -rf "$WORK/real"
mkdir -p "$WORK/real" "$WORK/run"
ln -s "$WORK/real" "$WORK/run/dest"
status=0
(cd "$WORK/run" && "$WORK/path.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "run into a linked destination ended with $status"
[ "$(cat "$WORK/real/sub/deeper/more.txt")" = "archived deeper" ] || fail "linked destination not used"
echo "link folders: ok"
