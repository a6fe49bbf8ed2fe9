#!/usr/bin/env python3
"""Writes the picture-frame strips of line types 321 to 323 into src/render/Resources.

Each image is a strip laid along a line: its width runs across the line, its height
along it (the line type tiles it). Plain RGBA PNGs, written with zlib alone so the
script needs nothing beyond the standard library. Run from the repository root."""

import os
import struct
import zlib

W, H = 16, 16


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def gilded(x, y):
    # Brown moulding: dark edges, a gold band and a light bead that repeats every 4 px.
    if x in (0, W - 1):
        return (70, 40, 10, 255)
    if x in (1, 2, W - 3, W - 2):
        return (150, 95, 30, 255)
    if 6 <= x <= 9:
        return (250, 230, 150, 255) if y % 4 < 2 else (210, 160, 60, 255)
    return (200, 150, 50, 255)


def checked(x, y):
    # Black and white blocks along a thin black border line on both sides.
    if x in (0, W - 1):
        return (0, 0, 0, 255)
    return (0, 0, 0, 255) if ((x - 1) // 7 + y // 8) % 2 == 0 else (255, 255, 255, 255)


def beaded(x, y):
    # Two dark-blue rules with round beads between them.
    if x in (1, 2, W - 3, W - 2):
        return (20, 40, 120, 255)
    cx, cy = (W - 1) / 2.0, 3.5 + 8 * (y // 8)
    if (x - cx) ** 2 + (y - cy) ** 2 <= 9.0:
        return (60, 110, 200, 255)
    return (0, 0, 0, 0)


def main():
    out = os.path.join("src", "render", "Resources")
    os.makedirs(out, exist_ok=True)
    for n, f in ((1, gilded), (2, checked), (3, beaded)):
        png(os.path.join(out, "BAGET_%d.png" % n), [[f(x, y) for x in range(W)] for y in range(H)])


if __name__ == "__main__":
    main()
