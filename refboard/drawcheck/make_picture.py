#!/usr/bin/python3
"""make_picture.py OUT.png: the drawing check's picture, 96 x 96 RGBA: a colour ramp, a ring, soft alpha edges."""
import math
import struct
import sys
import zlib

SIZE = 96


def pixel(x, y):
    cx, cy = x - SIZE / 2 + 0.5, y - SIZE / 2 + 0.5
    r = math.hypot(cx, cy)
    alpha = max(0, min(255, int((SIZE / 2 - r) * 40)))
    red, green, blue = x * 255 // (SIZE - 1), y * 255 // (SIZE - 1), 160
    if 24 <= r <= 32:
        red, green, blue = 255, 255, 255
    return bytes((red, green, blue, alpha))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main(out):
    rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
