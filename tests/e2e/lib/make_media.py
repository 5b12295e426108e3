#!/usr/bin/env python3
"""Writes test media for the packer's predictors, the same bytes on every run.

    make_media.py bmp FILE WIDTH HEIGHT        24-bit bitmap: a gradient sky, a sun and a
                                               striped house (smooth areas, sharp edges),
                                               rows stored bottom-up and padded to 4 bytes
    make_media.py wav FILE FRAMES CHANNELS BITS  PCM sound: two sines and a little noise
"""
import math
import random
import struct
import sys


def bitmap(path, width, height):
    rnd = random.Random(1)
    row_bytes = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(height):
        row = bytearray()
        for x in range(width):
            base = 60 + x * 100 // width + y * 60 // height
            colour = (base + 90, base + 40, base)  # blue, green, red
            if (x - width // 4) ** 2 + (y - height // 4) ** 2 < (height // 6) ** 2:
                colour = (30, 200 + (x + y) % 20, 250)
            elif width // 2 < x < width * 7 // 8 and height // 2 < y:
                colour = (40 + 60 * ((x // 8) % 2), 60 + y % 40, 150)
            for c in colour:
                row.append(max(0, min(255, c + rnd.randint(0, 2))))
        row += bytes(row_bytes - len(row))
        pixels += row
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def wave(path, frames, channels, bits):
    rnd = random.Random(2)
    data = bytearray()
    for i in range(frames):
        for ch in range(channels):
            s = 0.5 * math.sin(i / (18.0 + 5 * ch)) + 0.2 * math.sin(i / 3.1)
            s += rnd.uniform(-0.01, 0.01)
            if bits == 8:
                data.append(128 + int(s * 127))
            else:
                data += struct.pack("<h", int(s * 32767))
    frame = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, 44100, 44100 * frame, frame, bits)
    body = b"WAVEfmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "bmp":
        bitmap(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif len(sys.argv) == 6 and sys.argv[1] == "wav":
        wave(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    else:
        sys.exit(__doc__)
