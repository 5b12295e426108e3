#!/bin/sh
# Encrypted archives from the packer through the native module: stored, compressed and
# solid files, encrypted headers, the password typed as an input line, a wrong password,
# a cancelled prompt, and the packer's two salt policies.
# usage: encryption_roundtrip.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

PASSWORD='correct horse, battery staple'
export QUZ_TEST_PASSWORD="$PASSWORD"

# ---- the tree: compressible text, incompressible bytes, sizes around the 16-byte unit
TREE=$WORK/tree
mkdir -p "$TREE/nested/deeper" "$TREE/empty folder"
seq 1 30000 | sed 's/^/a line of compressible text, number /' > "$TREE/text.txt"
LC_ALL=C awk 'BEGIN { srand(11); for (i = 0; i < 60000; i++) printf "%c", int(rand() * 256) }' \
    | head -c 60000 > "$TREE/noise.bin"
[ "$(wc -c < "$TREE/noise.bin")" -eq 60000 ] || fail "could not make the random file"
: > "$TREE/empty.txt"
printf '0123456789abcdef' > "$TREE/unit16.bin"
printf '0123456789abcdefg' > "$TREE/unit17.bin"
printf 'fifteen bytes!\n' > "$TREE/nested/fifteen.txt"
for i in 1 2 3 4 5 6 7 8; do
    printf 'small file %s\n' "$i" > "$TREE/nested/deeper/small_$i.txt"
done
printf 'same content in two files, long enough for two units\n' > "$TREE/twin_a.txt"
cp "$TREE/twin_a.txt" "$TREE/twin_b.txt"
ENCRYPTED=$(cd "$TREE" && find . -type f ! -name empty.txt | wc -l)

pack() {  # pack NAME OPTIONS... : archive NAME.quz and self-extractor NAME.run
    name=$1
    shift
    "$QUZPACK" a "$@" --password-env QUZ_TEST_PASSWORD "$WORK/$name.quz" "$TREE/." > /dev/null \
        || fail "packing $name"
    "$QUZPACK" sfx --module "$MODULE" "$WORK/$name.quz" "$WORK/$name.run" > /dev/null \
        || fail "building the self-extractor $name"
}

# run_module NAME INPUT [ARGS]: runs NAME.run in a fresh folder $WORK/out with INPUT as
# its standard input (a file or a pipe, never a terminal); sets status, output in $WORK/log.
run_module() {
    name=$1
    input=$2
    shift 2
    rm -rf "$WORK/out"
    mkdir "$WORK/out"
    status=0
    (cd "$WORK/out" && printf '%s' "$input" | "$WORK/$name.run" "$@" > "$WORK/log" 2>&1) || status=$?
}

# The empty file has no data, so it is stored without encryption and always extracts.
files_left() { find "$WORK/out" -type f ! -name empty.txt | wc -l; }
prompts() { grep -o 'Enter the password' "$WORK/log" | wc -l; }

expect_roundtrip() {  # expect_roundtrip NAME WHAT
    run_module "$1" "$PASSWORD
"
    [ "$status" -eq 0 ] || fail "$2: the run ended with $status"
    diff -r "$TREE" "$WORK/out" > /dev/null || fail "$2: the extracted tree differs"
    [ "$(prompts)" -eq 1 ] || fail "$2: the password was asked $(prompts) times, not once"
    if grep -q "$PASSWORD" "$WORK/log"; then fail "$2: the password shows in the output"; fi
}

# ---- stored files, encrypted
pack stored -m0 -p
"$QUZPACK" l "$WORK/stored.quz" > "$WORK/list" || fail "an archive with plain headers lists without a password"
grep -q ' stored  E.* text.txt$' "$WORK/list" || fail "text.txt is not stored and encrypted: $(cat "$WORK/list")"
if grep -a -q 'compressible text, number' "$WORK/stored.quz"; then fail "stored data is readable in the archive"; fi
expect_roundtrip stored "stored"
grep -q '^Extracting nested.deeper.small_8.txt$' "$WORK/log" || fail "no progress line for a file"

# ---- compressed files, encrypted
pack compressed -m3 -p
"$QUZPACK" l "$WORK/compressed.quz" > "$WORK/list"
grep -q ' m3  *E.* text.txt$' "$WORK/list" || fail "text.txt is not compressed and encrypted: $(cat "$WORK/list")"
expect_roundtrip compressed "compressed"

# ---- a solid encrypted archive
pack solid -m5 -s -p
"$QUZPACK" l "$WORK/solid.quz" > "$WORK/list"
grep -q '^Traits: solid' "$WORK/list" || fail "the archive is not solid"
grep -q ' ES.* text.txt$' "$WORK/list" || fail "text.txt does not continue the solid stream"
expect_roundtrip solid "solid"

# ---- encrypted headers: nothing can even be listed without the password
pack headers -m3 -s -hp
status=0
"$QUZPACK" l "$WORK/headers.quz" > "$WORK/list" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "encrypted headers listed without a password"
if grep -q 'text.txt' "$WORK/list"; then fail "a name was listed without the password"; fi
if grep -a -q 'small_8' "$WORK/headers.quz"; then fail "a name is readable in the archive"; fi
"$QUZPACK" l --password-env QUZ_TEST_PASSWORD "$WORK/headers.quz" > "$WORK/list" \
    || fail "encrypted headers do not list with the password"
grep -q 'text.txt$' "$WORK/list" || fail "the listing with the password lacks text.txt"
expect_roundtrip headers "encrypted headers"
grep -q 'Enter the password for the archive' "$WORK/log" || fail "the prompt did not ask for the archive's password"

# ---- a wrong password: every file fails its check and none is left behind
for name in stored compressed solid; do
    run_module "$name" 'not the password
'
    [ "$status" -eq 3 ] || fail "$name, wrong password: exit code $status, not 3"
    grep -q '^CRC failed in the encrypted file text.txt (wrong password ?)$' "$WORK/log" \
        || fail "$name, wrong password: no CRC message for text.txt"
    [ "$(files_left)" -eq 0 ] || fail "$name, wrong password: $(files_left) files left behind"
    [ "$(prompts)" -eq 1 ] || fail "$name, wrong password: asked $(prompts) times, not once"
done
run_module stored 'not the password
'
[ "$(grep -o 'CRC failed in the encrypted file' "$WORK/log" | wc -l)" -eq "$ENCRYPTED" ] \
    || fail "wrong password: not every encrypted file was reported"

run_module headers 'not the password
'
[ "$status" -eq 3 ] || fail "encrypted headers, wrong password: exit code $status, not 3"
grep -q 'CRC failed in the encrypted file .*headers.run (wrong password ?)$' "$WORK/log" \
    || fail "encrypted headers, wrong password: no CRC message naming the archive"
[ "$(files_left)" -eq 0 ] || fail "encrypted headers, wrong password: files left behind"

# ---- the prompt cancelled: standard input closed before a password was typed
for name in compressed headers; do
    run_module "$name" '' -s
    [ "$status" -eq 255 ] || fail "$name, cancelled prompt: exit code $status, not 255"
    [ "$(files_left)" -eq 0 ] || fail "$name, cancelled prompt: files left behind"
done
run_module compressed ''
grep -q 'Wrong password for nested.deeper.small_1.txt$' "$WORK/log" || fail "cancelled prompt: no 'Wrong password' line"

# An empty password ends the pass, and the run does not claim success.
run_module compressed '
'
[ "$status" -ne 0 ] || fail "an empty password ended the run with 0"
[ "$(files_left)" -eq 0 ] || fail "an empty password extracted files"

# ---- salts: one per run by default, one per file on request
# Prints the salt (hex) of every encrypted file of an archive with plain headers.
le() {  # le FILE OFFSET COUNT: little-endian number
    od -An -tu1 -v -j "$2" -N "$3" "$1" \
        | awk '{ for (i = 1; i <= NF; i++) b[n++] = $i } END { v = 0; for (i = n - 1; i >= 0; i--) v = v * 256 + b[i]; printf "%.0f\n", v }'
}
salts() {
    size=$(wc -c < "$1")
    pos=$((7 + $(le "$1" 12 2)))  # after the signature and the main header
    while [ "$pos" -lt "$size" ]; do
        type=$(le "$1" $((pos + 2)) 1)
        flags=$(le "$1" $((pos + 3)) 2)
        head_size=$(le "$1" $((pos + 5)) 2)
        [ "$type" -ne 123 ] || break  # end of archive
        [ "$head_size" -ge 7 ] || fail "salts: a broken block at $pos in $1"
        data=0
        if [ "$type" -eq 116 ] || [ "$type" -eq 122 ] || [ $((flags & 32768)) -ne 0 ]; then
            data=$(le "$1" $((pos + 7)) 4)
        fi
        if [ "$type" -eq 116 ] && [ $((flags & 1024)) -ne 0 ]; then
            name_at=$((pos + 32))
            [ $((flags & 256)) -eq 0 ] || name_at=$((pos + 40))
            od -An -tx1 -v -j $((name_at + $(le "$1" $((pos + 26)) 2))) -N 8 "$1" | tr -d ' \n'
            echo
        fi
        pos=$((pos + head_size + data))
    done
}

salts "$WORK/compressed.quz" > "$WORK/salts.run1"
[ "$(wc -l < "$WORK/salts.run1")" -eq "$ENCRYPTED" ] || fail "not every file of the archive has a salt"
[ "$(sort -u "$WORK/salts.run1" | wc -l)" -eq 1 ] || fail "one run used more than one salt"
rm "$WORK/compressed.quz" "$WORK/compressed.run"
pack compressed -m3 -p
salts "$WORK/compressed.quz" > "$WORK/salts.run2"
[ "$(sort -u "$WORK/salts.run2" | wc -l)" -eq 1 ] || fail "the second run used more than one salt"
[ "$(sort -u "$WORK/salts.run1")" != "$(sort -u "$WORK/salts.run2")" ] || fail "two runs used the same salt"

pack perfile -m3 -p --salt-per-file
salts "$WORK/perfile.quz" > "$WORK/salts.perfile"
[ "$(sort -u "$WORK/salts.perfile" | wc -l)" -eq "$ENCRYPTED" ] || fail "--salt-per-file repeated a salt"
expect_roundtrip perfile "salt per file"

echo "encryption round trip: ok"
