#!/bin/sh
# quzpack.exe under Wine: it packs a tree with names in several scripts, an empty folder,
# a read-only file and a path longer than 260 characters into the same bytes as the Linux
# quzpack (with the clock and the salts fixed for the test), builds setup.exe from the
# sfx.exe beside it, and that setup.exe as well as the Linux module extract the tree.
# Exit codes and the missing-password case match the Linux packer's.
. "$(dirname "$0")/lib/common.sh"

PACKER_EXE=$BUILD/quzpack.exe
NATIVE_MODULE=$(dirname "$QUZPACK")/sfx
[ -f "$PACKER_EXE" ] || fail "no packer at $PACKER_EXE"
[ -x "$NATIVE_MODULE" ] || fail "no native module at $NATIVE_MODULE"

# Both packers read the same clock, salts and time zone.
export TZ=UTC QUZPACK_TEST_TIME=1700000000 QUZPACK_TEST_SALT=20261213

# winexe ARGS...: quzpack.exe under Wine, its exit code kept, the console's CRs dropped.
winexe() {
    wine_status=0
    wine "$PACKER_EXE" "$@" >"$WORK/exe.out" 2>"$WORK/exe.err" || wine_status=$?
    tr -d '\r' <"$WORK/exe.err" | grep -v '^wine: ' >&2 || true
    return $wine_status
}
win() { winepath -w "$1" 2>/dev/null; }

# The tree lies deep enough that its longest path passes 260 characters, while setup.exe
# extracts it into a short folder where the same file stays below that: the module itself
# creates its files without the "\\?\" form.
source=$WORK/packer-input-folder-with-a-long-name-for-this-test
tree=$source/tree
OUT=$(mktemp -d "${TMPDIR:-/tmp}/vq.XXXXXX")
trap 'status=$?; rm -rf "$OUT"; (exit $status); cleanup' EXIT
long=$tree/long
for part in aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa \
    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb cccccccccccccccccccccccccccccc; do
    long=$long/$part
done
mkdir -p "$tree/empty folder" "$tree/Ünïcödé/日本語" "$tree/Кириллица" "$long"
printf 'καλημέρα\n' >"$tree/Ünïcödé/日本語/Ελληνικά.txt"
printf 'текст\n' >"$tree/Кириллица/файл.txt"
printf 'smile\n' >"$tree/emoji_😀.txt"
seq 1 40000 >"$tree/numbers.txt"
awk 'BEGIN { srand(11); for (i = 0; i < 70000; i++) printf "%c", int(rand() * 256) }' >"$tree/random.bin"
printf 'at the end of a long path\n' >"$long/deep file with a long name of its own.txt"
printf 'locked\n' >"$tree/readonly.txt"
long_file="$long/deep file with a long name of its own.txt"
long_relative=${long_file#"$source"/}
[ "$(win "$long_file" | wc -c)" -gt 261 ] || fail "the long path is not longer than 260 characters"
[ "$(printf '%s\\%s' "$(win "$OUT")" "$long_relative" | wc -c)" -lt 260 ] || fail "the output folder is too deep"
# Times with sub-second parts that the archive keeps (100 ns units); folders last.
n=0
find "$tree" -mindepth 1 -depth | while IFS= read -r path; do
    n=$((n + 1))
    touch -h -d "2024-03-01 12:00:$(printf '%02d' $((n % 60))).$(printf '%07d' $((n * 7654321 % 10000000)))" "$path"
done
touch -h -d "2024-03-01 13:00:00" "$tree"
chmod a-w "$tree/readonly.txt"

printf 'Title=Packed on two systems\r\nSilent=1\r\n' >"$WORK/script.txt"
export PACK_PASSWORD='pässwörd 7'

# ---- the same bytes from both packers, for several option sets
i=0
for options in "-m0" "-m3" "-m5 -s -z$WORK/script.txt" "-m2 -hp --password-env PACK_PASSWORD --salt-per-file" \
    "-m1 -v 40k"; do
    i=$((i + 1))
    # shellcheck disable=SC2086
    "$QUZPACK" a $options "$WORK/linux$i.quz" "$tree" >/dev/null || fail "quzpack a $options"
    win_options=$(printf '%s' "$options" | sed "s|-z$WORK/script.txt|-z$(win "$WORK/script.txt" | sed 's/\\/\\\\/g')|")
    # shellcheck disable=SC2086
    winexe a $win_options "$(win "$WORK/wine$i.quz")" "$(win "$tree")" || fail "quzpack.exe a $options: exit $wine_status"
    for linux in "$WORK"/linux$i.*; do
        wine=$WORK/wine$i${linux#"$WORK"/linux$i}
        [ -f "$wine" ] || fail "quzpack.exe a $options wrote no $wine"
        cmp -s "$linux" "$wine" || fail "quzpack.exe a $options differs from quzpack: $(cmp "$linux" "$wine" 2>&1)"
    done
    [ "$(ls "$WORK"/wine$i.* | wc -l)" = "$(ls "$WORK"/linux$i.* | wc -l)" ] || fail "volume counts differ"
done
note "archives byte-identical for $i option sets"

# ---- setup.exe from the module beside quzpack.exe, run silently under Wine
winexe sfx "$(win "$WORK/wine3.quz")" "$(win "$WORK/setup.exe")" || fail "quzpack.exe sfx: exit $wine_status"
module_size=$(stat -c %s "$MODULE")
cmp -s -n "$module_size" "$MODULE" "$WORK/setup.exe" || fail "setup.exe does not start with sfx.exe"
start_module "$OUT" "$WORK/setup.exe" -s
expect_exit 0 120
same_tree "$tree" "$OUT/tree"
[ -d "$OUT/tree/empty folder" ] || fail "the empty folder is missing"
# (By the mode bits: -w is true for root whatever they say.)
[ "$(stat -c %A "$OUT/tree/readonly.txt" | cut -c3)" = - ] || fail "readonly.txt came back writable"
mtimes() { (cd "$1" && find . -type f -printf '%p %T@\n' | LC_ALL=C sort); }
[ "$(mtimes "$tree")" = "$(mtimes "$OUT/tree")" ] || fail "modification times differ"
note "setup.exe restored the tree"

# ---- the Linux module extracts the archive quzpack.exe wrote
"$QUZPACK" sfx --module "$NATIVE_MODULE" "$WORK/wine2.quz" "$WORK/setup.run" >/dev/null || fail "quzpack sfx (native)"
mkdir "$WORK/native"
(cd "$WORK/native" && "$WORK/setup.run" -s </dev/null >/dev/null) || fail "the Linux module failed"
same_tree "$tree" "$WORK/native/tree"
[ "$(mtimes "$tree")" = "$(mtimes "$WORK/native/tree")" ] || fail "modification times differ (Linux module)"

# ---- exit codes as on Linux; no password without a console or a variable
expect_status() {
    want=$1
    shift
    got=0
    winexe "$@" 2>/dev/null || got=$wine_status
    [ "$got" = "$want" ] || fail "quzpack.exe $*: exit $got, expected $want"
}
expect_status 7 a
expect_status 7 frobnicate
expect_status 2 a "$(win "$WORK/x.quz")" "$(win "$WORK/missing")"
expect_status 2 a -f -p "$(win "$WORK/x.quz")" "$(win "$tree")" </dev/null
grep -q 'password' "$WORK/exe.err" || fail "no word about the password: $(cat "$WORK/exe.err")"
[ -e "$WORK/x.quz" ] && fail "a failed run left x.quz behind"
expect_status 0 l "$(win "$WORK/wine1.quz")"
note "ok"
