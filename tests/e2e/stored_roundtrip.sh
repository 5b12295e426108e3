#!/bin/sh
# The packer stores a tree, the native module extracts it silently into an empty folder,
# and the trees compare equal: content, names, modification times and the read-only bit.
# Then the replace question is answered through standard input lines.
# usage: stored_roundtrip.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

TREE=$WORK/tree
mkdir -p "$TREE/nested/deeper/deepest" "$TREE/中文目录" "$TREE/Кириллица" "$TREE/empty folder"
: > "$TREE/empty.txt"
: > "$TREE/nested/deeper/empty inside"
awk 'BEGIN { srand(7); for (i = 0; i < 100000; i++) printf "%c", int(rand() * 256) }' \
    | head -c 100000 > "$TREE/big.bin"
[ "$(wc -c < "$TREE/big.bin")" -eq 100000 ] || fail "could not make the 100,000-byte file"
printf 'deep\n' > "$TREE/nested/deeper/deepest/file.txt"
printf '漢字のテキスト\n' > "$TREE/中文目录/文件.txt"
printf 'текст\n' > "$TREE/Кириллица/файл.txt"
printf 'smile\n' > "$TREE/emoji_😀.txt"
printf 'first\n' > "$TREE/a_first.txt"
printf 'last\n' > "$TREE/z_last.txt"
printf 'locked\n' > "$TREE/readonly.txt"

# Distinct times with sub-second parts the archive keeps (100 ns units); folders last,
# as writing into a folder changes its time.
n=0
find "$TREE" -mindepth 1 -depth | while IFS= read -r path; do
    n=$((n + 1))
    touch -h -d "2021-06-01 10:00:$(printf '%02d' $((n % 60))).$(printf '%07d' $((n * 1234567 % 10000000)))" "$path"
done
chmod a-w "$TREE/readonly.txt"

"$QUZPACK" a -m0 "$WORK/tree.quz" "$TREE/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/tree.quz" "$WORK/setup.run" > /dev/null

# ---- silent extraction into an empty folder
OUT=$WORK/out
mkdir "$OUT"
status=0
(cd "$OUT" && "$WORK/setup.run" -s < /dev/null) || status=$?
[ "$status" -eq 0 ] || fail "silent run ended with $status"

diff -r "$TREE" "$OUT" > /dev/null || fail "contents differ"
listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }
[ "$(listing "$TREE")" = "$(listing "$OUT")" ] || fail "names differ"
mtimes() { (cd "$1" && find . -mindepth 1 -printf '%p %T@\n' | LC_ALL=C sort); }
if [ "$(mtimes "$TREE")" != "$(mtimes "$OUT")" ]; then
    mtimes "$TREE" > "$WORK/times.tree"
    mtimes "$OUT" > "$WORK/times.out"
    diff "$WORK/times.tree" "$WORK/times.out" >&2 || true
    fail "modification times differ"
fi
readonly_files() { (cd "$1" && find . -type f ! -perm -u+w | LC_ALL=C sort); }
[ "$(readonly_files "$OUT")" = "./readonly.txt" ] || fail "read-only bit: $(readonly_files "$OUT")"

# ---- the replace question, answered by input lines
fresh() {
    rm -rf "$WORK/again"
    mkdir "$WORK/again"
    printf 'old first\n' > "$WORK/again/a_first.txt"
    printf 'old last\n' > "$WORK/again/z_last.txt"
}
run_with() {
    status=0
    (cd "$WORK/again" && printf "$1" | "$WORK/setup.run" -s > /dev/null 2>&1) || status=$?
}

fresh
run_with 'n\ny\n'
[ "$status" -eq 0 ] || fail "no/yes answers ended with $status"
[ "$(cat "$WORK/again/a_first.txt")" = "old first" ] || fail "'n' replaced the file"
[ "$(cat "$WORK/again/z_last.txt")" = "last" ] || fail "'y' kept the old file"

fresh
run_with 'a\n'
[ "$status" -eq 0 ] || fail "'all' ended with $status"
[ "$(cat "$WORK/again/a_first.txt")" = "first" ] || fail "'all' kept the first file"
[ "$(cat "$WORK/again/z_last.txt")" = "last" ] || fail "'all' kept the later file"

fresh
run_with 'r\nrenamed.txt\ne\n'
[ "$status" -eq 0 ] || fail "rename answers ended with $status"
[ "$(cat "$WORK/again/renamed.txt")" = "first" ] || fail "rename did not write the new name"
[ "$(cat "$WORK/again/a_first.txt")" = "old first" ] || fail "rename touched the old file"
[ "$(cat "$WORK/again/z_last.txt")" = "old last" ] || fail "'none' replaced a file"

fresh
run_with ''
[ "$status" -eq 255 ] || fail "the end of input should cancel (255), got $status"
[ "$(cat "$WORK/again/a_first.txt")" = "old first" ] || fail "a cancelled run replaced the file"

echo "stored round trip: ok"
