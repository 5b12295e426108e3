#!/bin/sh
# Draws the module's icon (resource 100) and the dialog bitmap (resource 101) with
# ImageMagick and writes them into src/resources/. The results are committed; run this
# only after changing the drawing.
#   app.ico    a blue tile with a white arrow into a tray, at 48, 32 and 16 pixels
#   panel.bmp  the same sign on the panel colour, 128 x 128, 8-bit RLE. The dialogs show
#              it centred and fill the rest of the panel with its top-left pixel's colour,
#              so the panel may have any size.
set -eu
cd "$(dirname "$0")/.."
out=src/resources
panel='#1f5fbf'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 256x256 xc:none -fill "$panel" -draw 'roundrectangle 12,12 244,244 44,44' \
    -draw "fill white polygon 128,170 66,106 104,106 104,36 152,36 152,106 190,106" \
    -draw "fill none stroke white stroke-width 22 stroke-linejoin round stroke-linecap round polyline 56,150 56,206 200,206 200,150" \
    "$work/icon256.png"
convert "$work/icon256.png" -define icon:auto-resize=48,32,16 "$out/app.ico"

convert -size 128x128 "xc:$panel" \
    -draw "fill #2a6fd3 circle 64,64 64,4" \
    -draw "fill white polygon 64,86 34,56 52,56 52,22 76,22 76,56 94,56" \
    -draw "fill none stroke white stroke-width 10 stroke-linejoin round stroke-linecap round polyline 30,78 30,104 98,104 98,78" \
    -colors 64 -type Palette -compress RLE "BMP3:$out/panel.bmp"
ls -l "$out/app.ico" "$out/panel.bmp"
