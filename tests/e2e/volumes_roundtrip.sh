#!/bin/sh
# Multi-volume archives from the packer through the native module: a file over three
# volumes, many small files over many volumes, solid and encrypted volumes, both naming
# schemes of self-extractors, a missing volume given up (inside a file and between
# files), a missing volume found under the other scheme's name, a damaged part, and a
# moved volume whose name is typed at the prompt.
# usage: volumes_roundtrip.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

PASSWORD='volume password'
export QUZ_TEST_PASSWORD="$PASSWORD"

# ---- trees
# split: small files around one 300,000-byte file that no volume of 120k can hold
SPLIT=$WORK/split-tree
mkdir -p "$SPLIT"
for i in 1 2 3; do printf 'before the big file %s\n' "$i" > "$SPLIT/a$i.txt"; done
LC_ALL=C awk 'BEGIN { srand(5); for (i = 0; i < 300000; i++) printf "%c", int(rand() * 256) }' \
    | head -c 300000 > "$SPLIT/big.bin"
[ "$(wc -c < "$SPLIT/big.bin")" -eq 300000 ] || fail "could not make the big file"
for i in 1 2 3; do printf 'after the big file %s\n' "$i" > "$SPLIT/z$i.txt"; done
# many: 300 small files in three folders, and a compressible text
MANY=$WORK/many-tree
for d in one two three; do
    mkdir -p "$MANY/$d"
    i=0
    while [ $i -lt 100 ]; do
        printf 'file %s of folder %s, with a few words to give it some length\n' $i $d > "$MANY/$d/f$i.txt"
        i=$((i + 1))
    done
done
seq 1 40000 | sed 's/^/compressible line /' > "$MANY/text.txt"
# Whole seconds: every header has the same size, so the volume layout does not vary.
find "$SPLIT" "$MANY" -exec touch -d '2022-03-04 05:06:07' {} +

# pack NAME TREE OPTIONS...: volumes of NAME.quz in $WORK/NAME/
pack() {
    name=$1
    tree=$2
    shift 2
    mkdir -p "$WORK/$name"
    "$QUZPACK" a "$@" "$WORK/$name/$name.quz" "$tree/." > /dev/null || fail "packing $name"
}
# sfx NAME FIRST OUT: a self-extractor OUT (in $WORK/NAME) from the first volume FIRST
sfx() {
    (cd "$WORK/$1" && "$QUZPACK" sfx --module "$MODULE" "$2" "$3" > /dev/null) || fail "self-extractor of $1"
}
volumes_of() { ls "$WORK/$1" | grep -c "$2"; }

# run SET PROGRAM INPUT: runs $WORK/SET/PROGRAM in a fresh $WORK/out with INPUT as its
# standard input (never a terminal); sets status, output in $WORK/log.
run() {
    rm -rf "$WORK/out"
    mkdir "$WORK/out"
    status=0
    (cd "$WORK/out" && printf '%s' "$3" | "$WORK/$1/$2" > "$WORK/log" 2>&1) || status=$?
}
expect_tree() {  # expect_tree TREE WHAT
    [ "$status" -eq 0 ] || fail "$2: the run ended with $status"
    diff -r "$1" "$WORK/out" > /dev/null || fail "$2: the extracted tree differs"
}
switches() { grep -c '^Extracting from ' "$WORK/log" || true; }
has_line() { grep -q "$1" "$WORK/log"; }
same_file() { cmp -s "$SPLIT/$1" "$WORK/out/$1"; }

# ---- one file over three volumes, new names: setup.exe, setup.part2.quz, setup.part3.quz
pack split "$SPLIT" -m0 -v 120k
[ "$(volumes_of split 'split\.part[123]\.quz$')" -eq 3 ] || fail "not three volumes: $(ls "$WORK/split")"
"$QUZPACK" l "$WORK/split/split.part2.quz" > "$WORK/list"
grep -q ' ..<>. *big.bin$' "$WORK/list" || fail "volume 2 does not hold a middle part of big.bin"
sfx split split.part1.quz setup.exe
[ -f "$WORK/split/setup.part2.quz" ] && [ -f "$WORK/split/setup.part3.quz" ] \
    || fail "the self-extractor's volumes are not setup.part2.quz, setup.part3.quz"
run split setup.exe ''
expect_tree "$SPLIT" "three volumes"
has_line '^Extracting from setup.part2.quz$' || fail "no switch to setup.part2.quz"
has_line '^Extracting from setup.part3.quz$' || fail "no switch to setup.part3.quz"
[ "$(switches)" -eq 2 ] || fail "$(switches) volume switches, not 2"

# A self-extractor named like a Linux program keeps its extension on every volume.
sfx split split.part1.quz setup.run
[ -f "$WORK/split/setup.part3.run" ] || fail "no setup.part3.run: $(ls "$WORK/split")"
run split setup.run ''
expect_tree "$SPLIT" "three volumes as setup.run"

# ---- the old names: setup.exe, setup.q00, setup.q01
pack oldnames "$SPLIT" -m0 -v 120k --old-names
[ -f "$WORK/oldnames/oldnames.q01" ] || fail "old names: $(ls "$WORK/oldnames")"
sfx oldnames oldnames.quz setup.exe
[ -f "$WORK/oldnames/setup.q00" ] && [ -f "$WORK/oldnames/setup.q01" ] \
    || fail "the self-extractor's old-scheme volumes: $(ls "$WORK/oldnames")"
run oldnames setup.exe ''
expect_tree "$SPLIT" "old names"
has_line '^Extracting from setup.q00$' && has_line '^Extracting from setup.q01$' \
    || fail "old names: the switches do not name setup.q00 and setup.q01"

# ---- compressed data over several volumes
pack packed "$MANY" -m3 -v 16k
[ "$(volumes_of packed '\.quz$')" -ge 3 ] || fail "compressed: fewer than three volumes"
sfx packed packed.part1.quz setup.exe
run packed setup.exe ''
expect_tree "$MANY" "compressed volumes"

# ---- many small files over many volumes
pack many "$MANY" -m0 -v 4k
count=$(volumes_of many '\.quz$')
[ "$count" -ge 20 ] || fail "only $count volumes of 4k"
sfx many many.part1.quz setup.exe
run many setup.exe ''
expect_tree "$MANY" "many volumes"
[ "$(switches)" -eq $((count - 1)) ] || fail "$(switches) switches for $count volumes"

# ---- solid volumes
pack solid "$MANY" -m3 -s -v 8k
[ "$(volumes_of solid '\.quz$')" -ge 3 ] || fail "solid: fewer than three volumes"
"$QUZPACK" l "$WORK/solid/solid.part1.quz" | grep -q '^Traits: .*solid' || fail "the volumes are not solid"
sfx solid solid.part1.quz setup.exe
run solid setup.exe ''
expect_tree "$MANY" "solid volumes"

# ---- encrypted volumes: data only, then headers too (solid)
pack secret "$MANY" -m3 -v 16k -p --password-env QUZ_TEST_PASSWORD
sfx secret secret.part1.quz setup.exe
run secret setup.exe "$PASSWORD
"
expect_tree "$MANY" "encrypted volumes"
[ "$(grep -o 'Enter the password' "$WORK/log" | wc -l)" -eq 1 ] || fail "encrypted volumes: not asked once"

# Stored and encrypted, with an odd volume size: the parts end off the 16-byte units.
pack storedsecret "$SPLIT" -m0 -v 100001 -p --password-env QUZ_TEST_PASSWORD
[ "$(volumes_of storedsecret '\.quz$')" -ge 3 ] || fail "stored encrypted: fewer than three volumes"
sfx storedsecret storedsecret.part1.quz setup.exe
run storedsecret setup.exe "$PASSWORD
"
expect_tree "$SPLIT" "stored encrypted volumes"

pack hidden "$MANY" -m3 -s -v 16k -hp --password-env QUZ_TEST_PASSWORD
[ "$(volumes_of hidden '\.quz$')" -ge 2 ] || fail "encrypted headers: one volume only"
sfx hidden hidden.part1.quz setup.exe
run hidden setup.exe "$PASSWORD
"
expect_tree "$MANY" "volumes with encrypted headers"
[ "$(grep -o 'Enter the password' "$WORK/log" | wc -l)" -eq 1 ] || fail "encrypted headers: not asked once"

# ---- a missing volume given up inside a file: the earlier files stay, the file that
# needed it is not left behind, and its check fails (exit code 3)
cp -R "$WORK/split" "$WORK/cut"
rm "$WORK/cut/setup.part3.quz"
run cut setup.exe ''
[ "$status" -eq 3 ] || fail "missing volume inside a file: exit code $status, not 3"
has_line 'The required volume is absent$' || fail "missing volume: no message 119"
has_line '^CRC failed in big.bin$' || fail "missing volume: no CRC message for the cut file"
same_file a1.txt && same_file a2.txt && same_file a3.txt || fail "missing volume: earlier files lost"
[ ! -e "$WORK/out/big.bin" ] || fail "missing volume: the cut file was left behind"
[ ! -e "$WORK/out/z1.txt" ] || fail "missing volume: a file of the missing volume appeared"

# ---- a missing volume given up between files (the answer q): a warning (exit code 1)
# Find a volume that ends after a whole file and is followed by another.
k=1
boundary=0
while [ $k -lt "$count" ]; do
    last=$("$QUZPACK" l "$WORK/many/many.part$k.quz" \
        | awk 'NF >= 8 && $7 ~ /^[.<>A-Z]+$/ && $7 != "Flags" { flags = $7 } END { print flags }')
    case $last in
    *'>'*) ;;
    *) boundary=$k; break ;;
    esac
    k=$((k + 1))
done
[ "$boundary" -gt 0 ] || fail "no volume of the many-files set ends between files"
cp -R "$WORK/many" "$WORK/gap"
next=$((boundary + 1))
rm "$WORK/gap/many.part$next.quz"
# The self-extractor is volume 1 (setup.exe); its successors were copied as setup.partN.quz.
rm "$WORK/gap/setup.part$next.quz"
run gap setup.exe 'q
'
[ "$status" -eq 1 ] || fail "missing volume between files: exit code $status, not 1"
has_line 'The required volume is absent$' || fail "missing volume between files: no message 119"
if has_line 'CRC failed'; then fail "missing volume between files: a CRC message"; fi
[ "$(switches)" -eq $((boundary - 1)) ] || fail "missing volume between files: $(switches) switches"
# Exactly the files of the volumes before the gap, each whole.
expected=$(k=1; while [ $k -le "$boundary" ]; do
    "$QUZPACK" l "$WORK/many/many.part$k.quz" \
        | awk 'NF >= 8 && $7 ~ /^[.<>A-Z]+$/ && $7 != "Flags" && $7 !~ /</ && $6 != "folder" { print $NF }'
    k=$((k + 1))
done | tr '\\' '/' | LC_ALL=C sort)
got=$(cd "$WORK/out" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ -n "$got" ] && [ "$got" = "$expected" ] || fail "missing volume between files: extracted $(echo "$got" | wc -l) files, expected $(echo "$expected" | wc -l)"
for f in $got; do cmp -s "$MANY/$f" "$WORK/out/$f" || fail "missing volume between files: $f differs"; done

# ---- the next volume under the other scheme's name is taken without a question
cp -R "$WORK/split" "$WORK/renamed"
mv "$WORK/renamed/setup.part2.quz" "$WORK/renamed/setup.q00"
mv "$WORK/renamed/setup.part3.quz" "$WORK/renamed/setup.q01"
run renamed setup.exe ''
expect_tree "$SPLIT" "volumes under the old names"
if has_line 'absent'; then fail "the renamed volumes were asked for"; fi
has_line '^Extracting from setup.q00$' || fail "no switch to setup.q00"

# ---- a damaged middle volume: one byte of big.bin's data flipped in volume 2
cp -R "$WORK/split" "$WORK/damaged"
vol=$WORK/damaged/setup.part2.quz
at=$(($(wc -c < "$vol") / 2))
byte=$(od -An -tu1 -j "$at" -N 1 "$vol" | tr -d ' ')
printf "$(printf '\\%03o' $((byte ^ 255)))" | dd of="$vol" bs=1 seek="$at" conv=notrunc 2> /dev/null
cmp -s "$vol" "$WORK/split/setup.part2.quz" && fail "the byte was not changed"
run damaged setup.exe ''
[ "$status" -eq 3 ] || fail "damaged volume: exit code $status, not 3"
has_line 'Packed data CRC failed in big.bin$' || fail "damaged volume: no packed-data message"
has_line '^CRC failed in big.bin$' || fail "damaged volume: no CRC message for big.bin"
[ ! -e "$WORK/out/big.bin" ] || fail "damaged volume: the damaged file was left behind"
for f in a1.txt a2.txt a3.txt z1.txt z2.txt z3.txt; do same_file $f || fail "damaged volume: $f lost"; done

# ---- a moved volume: its new name is typed at the prompt (after one name that does not
# exist), and the next one, which the moved name no longer leads to, as well
cp -R "$WORK/split" "$WORK/moved"
mkdir "$WORK/elsewhere"
mv "$WORK/moved/setup.part2.quz" "$WORK/elsewhere/second-volume.bin"
run moved setup.exe "$WORK/no such volume.quz
$WORK/elsewhere/second-volume.bin
$WORK/moved/setup.part3.quz
"
expect_tree "$SPLIT" "typed volume names"
[ "$(grep -o 'The required volume is absent' "$WORK/log" | wc -l)" -eq 3 ] \
    || fail "typed volume names: not asked three times"
has_line 'Extracting from second-volume.bin$' || fail "typed volume names: no switch to the typed name"
has_line 'Extracting from setup.part3.quz$' || fail "typed volume names: no switch to the third volume"

echo "volumes round trip: ok"
