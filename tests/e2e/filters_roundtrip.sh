#!/bin/sh
# The packer's filters through the native module: x86-64 ELF programs of this machine,
# i686 PE libraries of the cross compiler (when installed), text and a PCM sound are
# packed with filters (auto) and without (off), plain and solid; each archive is
# extracted silently and compared with its input. Prints the archive sizes; the x86
# groups must pack smaller with filters. Forced filters must round-trip on any input.
# usage: filters_roundtrip.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

# ---- inputs
mkdir -p "$WORK/elf" "$WORK/pe" "$WORK/text" "$WORK/sound"
for f in ls cp bash tar gzip find sort; do
    [ -f "/usr/bin/$f" ] && cp "/usr/bin/$f" "$WORK/elf/"
done
[ -n "$(ls "$WORK/elf")" ] || fail "no programs in /usr/bin to pack"
# (the libraries of up to 2 MB: the largest ones are mostly debugging data and slow to pack)
for f in /usr/i686-w64-mingw32/lib/*.dll /usr/lib/gcc/i686-w64-mingw32/*-posix/*.dll; do
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 2097152 ] && cp "$f" "$WORK/pe/"
done
for f in /usr/share/common-licenses/GPL-3 /usr/share/common-licenses/Apache-2.0; do
    [ -f "$f" ] && cp "$f" "$WORK/text/"
done
awk 'BEGIN { for (i = 0; i < 4000; i++) print "line " i " of some text to pack, with words that repeat" }' \
    > "$WORK/text/lines.txt"
# 16-bit stereo PCM: a RIFF/WAVE header, then 100,000 frames of two slow sine waves.
{
    printf 'RIFF\044\032\006\000WAVEfmt \020\000\000\000\001\000\002\000\104\254\000\000'
    printf '\020\261\002\000\004\000\020\000data\000\032\006\000'
} > "$WORK/sound/tone.wav"
awk 'BEGIN { for (i = 0; i < 100000; i++) {
        l = int(8000 * sin(i / 40)); r = int(6000 * sin(i / 57));
        if (l < 0) l += 65536; if (r < 0) r += 65536;
        printf "%c%c%c%c", l % 256, int(l / 256), r % 256, int(r / 256) } }' \
    | LC_ALL=C od -An -v -tu1 | LC_ALL=C awk '{ for (i = 1; i <= NF; i++) printf "%c", $i }' >> "$WORK/sound/tone.wav" \
    2>/dev/null || true

size_of() { stat -c %s "$1"; }

# roundtrip NAME FOLDER MODE [extra packer options]: pack, extract, compare; prints the size.
roundtrip() {
    name=$1 folder=$2 mode=$3
    shift 3
    archive=$WORK/$name.quz
    "$QUZPACK" a -m3 --filter="$mode" "$@" "$archive" "$folder/." > /dev/null
    "$QUZPACK" sfx --module "$MODULE" "$archive" "$WORK/$name.run" > /dev/null
    out=$WORK/out-$name
    mkdir "$out"
    status=0
    (cd "$out" && "$WORK/$name.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "$name: the module ended with $status"
    diff -r "$folder" "$out" > /dev/null || fail "$name: extracted files differ"
    rm -rf "$out" "$WORK/$name.run"
    size_of "$archive"
}

# group LABEL FOLDER: sizes with and without filters, plain and solid.
group() {
    label=$1 folder=$2
    input=$(du -sb "$folder" | cut -f1)
    with=$(roundtrip "$label-auto" "$folder" auto)
    without=$(roundtrip "$label-off" "$folder" off)
    solid=$(roundtrip "$label-solid" "$folder" auto -s)
    printf '%-6s input %9s  filters %9s  no filters %9s  solid+filters %9s\n' \
        "$label" "$input" "$with" "$without" "$solid"
    eval "${label}_with=$with ${label}_without=$without"
}

group elf "$WORK/elf"
[ "$elf_with" -lt "$elf_without" ] || fail "x86-64 ELF: filters did not make the archive smaller"
if [ -n "$(ls "$WORK/pe")" ]; then
    group pe "$WORK/pe"
    [ "$pe_with" -lt "$pe_without" ] || fail "i686 PE: filters did not make the archive smaller"
else
    echo "pe     (no i686 DLLs installed: skipped)"
fi
group text "$WORK/text"
[ "$text_with" -le "$text_without" ] || fail "text: filters made the archive larger"
group sound "$WORK/sound"

# ---- forced filters on inputs they were not meant for still round-trip
roundtrip forced-x86 "$WORK/text" x86 > /dev/null
roundtrip forced-delta "$WORK/elf" delta:3 > /dev/null
roundtrip forced-delta-solid "$WORK/text" delta -s > /dev/null
echo "filters round trip: ok"
