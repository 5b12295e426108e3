#!/bin/sh
# setup.exe -s extracts files the packer ran through its filters: x86 programs (the
# cross compiler's own i686 DLLs when installed, this machine's ELF programs otherwise)
# through the x86 filter, a sound through the delta filter, and a generated 24-bit
# bitmap and PCM WAVE sound through the image and sound predictors, plain and solid.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree/bin"
for f in /usr/i686-w64-mingw32/lib/*.dll /usr/bin/ls /usr/bin/cp; do
    [ -f "$f" ] && cp "$f" "$tree/bin/"
done
awk 'BEGIN { for (i = 0; i < 60000; i++) printf "%c%c", int(100 + 90 * sin(i / 30)), int(100 + 80 * sin(i / 47)) }' \
    >"$tree/tone.raw"
media=$(dirname "$0")/../lib/make_media.py
python3 "$media" bmp "$tree/sky.bmp" 301 120  # rows padded by one byte
python3 "$media" bmp "$tree/wide.bmp" 320 100
python3 "$media" wav "$tree/tone.wav" 60000 2 16
for mode in plain solid; do
    solid=""
    [ "$mode" = solid ] && solid=-s
    pack -m3 $solid --filter=auto "$WORK/$mode.quz" "$tree/."
    pack -m3 $solid --filter=delta:2 "$WORK/$mode-delta.quz" "$tree/."
    pack -m3 $solid --filter=rgb "$WORK/$mode-rgb.quz" "$tree/."
    pack -m3 $solid --filter=audio "$WORK/$mode-audio.quz" "$tree/."
    for archive in "$mode" "$mode-delta" "$mode-rgb" "$mode-audio"; do
        make_sfx "$WORK/$archive.quz" "$WORK/$archive.exe"
        mkdir "$WORK/out-$archive"
        start_module "$WORK/out-$archive" "$WORK/$archive.exe" -s
        expect_exit 0 120
        same_tree "$tree" "$WORK/out-$archive"
    done
done
note "ok"
