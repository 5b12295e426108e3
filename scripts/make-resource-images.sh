#!/bin/sh
# Draws the module's icon (resource 100) and the dialog bitmap (resource 101) with
# ImageMagick and writes them into src/resources/. The results are committed; run this
# only after changing the drawing.
#   app.ico    a blue tile with a white arrow into a tray: 16 pixels as a 32-bit bitmap,
#              32 pixels PNG-compressed (read from Vista on, the oldest system the
#              manifest names; a fifth of the bitmap's size). Larger views scale the
#              32-pixel one: fewer sizes keep the module small
#   panel.bmp  the same sign on the panel colour, 128 x 128, 8-bit RLE with only the
#              colours it uses in its palette. The dialogs show it centred and fill the
#              rest of the panel with its top-left pixel's colour, so the panel may have
#              any size.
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
for size in 16 32; do
    convert "$work/icon256.png" -resize "${size}x${size}" -strip -define png:compression-level=9 \
        -define png:exclude-chunks=all PNG32:"$work/icon$size.png"
    convert "$work/icon$size.png" -depth 8 "rgba:$work/icon$size.rgba"
done
python3 - "$work" "$out/app.ico" <<'PY'
import struct, sys
work, target = sys.argv[1], sys.argv[2]

def bitmap_entry(size):
    """A 32-bit DIB with its AND mask, as an icon directory stores it (height doubled)."""
    rgba = open(f"{work}/icon{size}.rgba", "rb").read()
    rows = [rgba[y * size * 4:(y + 1) * size * 4] for y in range(size)]
    pixels = b"".join(bytes(b for x in range(size) for b in (r[x*4+2], r[x*4+1], r[x*4], r[x*4+3]))
                      for r in reversed(rows))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for r in reversed(rows):
        bits = bytearray(mask_row)
        for x in range(size):
            if r[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + bytes(mask)

images = [(16, bitmap_entry(16)), (32, open(f"{work}/icon32.png", "rb").read())]
out = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for size, data in images:
    out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
out += b"".join(data for _, data in images)
open(target, "wb").write(out)
PY

convert -size 128x128 "xc:$panel" \
    -draw "fill #2a6fd3 circle 64,64 64,4" \
    -draw "fill white polygon 64,86 34,56 52,56 52,22 76,22 76,56 94,56" \
    -draw "fill none stroke white stroke-width 10 stroke-linejoin round stroke-linecap round polyline 30,78 30,104 98,104 98,78" \
    -colors 64 -type Palette -compress RLE "BMP3:$out/panel.bmp"
# The writer stores a full 256-colour palette: keep only the colours the picture uses.
python3 - "$out/panel.bmp" <<'PY'
import struct, sys
path = sys.argv[1]
data = open(path, "rb").read()
offset = struct.unpack_from("<I", data, 10)[0]
header = list(struct.unpack_from("<IiiHHIIiiII", data, 14))
assert header[4] == 8 and header[5] == 1, "an 8-bit RLE bitmap"
palette = [data[54 + 4 * i:58 + 4 * i] for i in range(header[9] or 256)]
rle = bytearray(data[offset:offset + header[6]])
# The RLE8 stream: (count, index) runs; 0 0 end of line, 0 1 end, 0 2 dx dy, 0 n: n
# literal indices padded to an even count. Collect where indices stand.
places, i = [], 0
while i < len(rle):
    count, value = rle[i], rle[i + 1]
    if count:
        places.append(i + 1)
        i += 2
    elif value == 1:
        break
    elif value == 0:
        i += 2
    elif value == 2:
        i += 4
    else:
        places += range(i + 2, i + 2 + value)
        i += 2 + value + (value & 1)
used = sorted({rle[p] for p in places})
number = {old: new for new, old in enumerate(used)}
for p in places:
    rle[p] = number[rle[p]]
header[9] = header[10] = len(used)
info = struct.pack("<IiiHHIIiiII", *header) + b"".join(palette[old] for old in used)
open(path, "wb").write(struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rle), 0, 0, 14 + len(info))
                       + info + bytes(rle))
PY
ls -l "$out/app.ico" "$out/panel.bmp"
