#!/usr/bin/env python3
"""Draws the splash picture: images/splash_1354.bmp, 594 x 320, 24-bit.

A dark slate field with concentric rings (a cross-section) on the left, the
name in block letters on the right and a black band along the bottom, where
the start-up and version texts are written.  The file is committed; the build
only embeds it.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WIDTH, HEIGHT = 594, 320
BAND = 272  # the black band starts here

LETTERS = {
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
}


def pixel(x, y):
    if y >= BAND:
        return (0, 0, 0)
    # Field: slate, darker towards the band.
    t = y / BAND
    base = (int(38 - 22 * t), int(46 - 26 * t), int(58 - 30 * t))
    # Rings around (150, 136).
    d = math.hypot(x - 150, y - 136)
    if d < 112:
        ring = 0.5 + 0.5 * math.cos(d / 6.0)
        fade = 1.0 - d / 112
        k = ring * fade
        base = tuple(min(255, int(c + k * a)) for c, a in zip(base, (40, 110, 150)))
    # Name: block letters, 10-pixel cells, from (300, 96).
    cell = 10
    gx, gy = x - 300, y - 96
    if 0 <= gy < 7 * cell and gx >= 0:
        index, within = divmod(gx, 6 * cell)
        if index < 4 and within < 5 * cell:
            rows = LETTERS["VEMI"[index]]
            if rows[gy // cell][within // cell] == "1":
                return (220, 220, 220)
    return base


def write_bmp(path):
    row_bytes = (WIDTH * 3 + 3) & ~3
    data = bytearray()
    for y in range(HEIGHT - 1, -1, -1):
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


if __name__ == "__main__":
    write_bmp(os.path.join(ROOT, "images", "splash_1354.bmp"))
