#!/usr/bin/env python3
"""Draws the program's own image resources as PNG files (RGBA, straight alpha).

Run from anywhere; writes next to this script's parent folder:
  images/warning_<size>.png   warning icon at the nine display scales
  icons/vemi_256.png          application icon
  cursors/cross.png           cross-hair cursor (hot spot 15, 15)
The files are committed; the build only embeds them.  Shapes are described in
a unit square and rasterised with 4 x 4 supersampling.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SCALE_SIZES = [34, 43, 51, 60, 68, 77, 85, 94, 102]  # 34 px at scales 1, 1.25 ... 3


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def inside_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def render(size, layers, samples=4):
    """layers: list of (colour (r, g, b), predicate(x, y) on the unit square), painted in order."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            # Composite the layers per sample (straight alpha "over"), then average.
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied sums
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    colour = None
                    for c, test in layers:
                        if test(x, y):
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = samples * samples
            a = acc[3] / n
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a * 255)))
        rows.append(row)
    return rows


def warning_layers():
    outer = [(0.5, 0.06), (0.97, 0.92), (0.03, 0.92)]
    inner = [(0.5, 0.14), (0.895, 0.87), (0.105, 0.87)]
    bar = [(0.455, 0.33), (0.545, 0.33), (0.53, 0.64), (0.47, 0.64)]
    return [
        ((120, 78, 0), lambda x, y: inside_polygon(x, y, outer)),
        ((255, 196, 0), lambda x, y: inside_polygon(x, y, inner)),
        ((20, 20, 20), lambda x, y: inside_polygon(x, y, bar)),
        ((20, 20, 20), lambda x, y: (x - 0.5) ** 2 + (y - 0.75) ** 2 < 0.055 ** 2),
    ]


def icon_layers():
    def rounded_square(x, y, r=0.18, m=0.03):
        cx = min(max(x, m + r), 1 - m - r)
        cy = min(max(y, m + r), 1 - m - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and m <= x <= 1 - m and m <= y <= 1 - m

    def ring(x, y):
        d = math.hypot(x - 0.5, y - 0.5)
        return 0.24 <= d <= 0.32

    def cross(x, y):
        return (abs(x - 0.5) < 0.025 and 0.12 < y < 0.88) or (abs(y - 0.5) < 0.025 and 0.12 < x < 0.88)

    return [
        ((36, 52, 78), rounded_square),
        ((235, 240, 245), ring),
        ((120, 190, 255), cross),
    ]


def cross_cursor():
    size, hot = 32, 15
    rows = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def put(x, y, c):
        rows[y][x] = c

    black, white = (0, 0, 0, 255), (255, 255, 255, 255)
    # Black outline first, white lines over it; the centre stays open.
    for d in range(3, 15):
        for sign in (-1, 1):
            for off in (-1, 1):
                put(hot + sign * d, hot + off, black)
                put(hot + off, hot + sign * d, black)
    for sign in (-1, 1):
        put(hot + sign * 15, hot, black) if 0 <= hot + sign * 15 < size else None
        put(hot, hot + sign * 15, black) if 0 <= hot + sign * 15 < size else None
        put(hot + sign * 2, hot, black)
        put(hot, hot + sign * 2, black)
    for d in range(3, 15):
        for sign in (-1, 1):
            put(hot + sign * d, hot, white)
            put(hot, hot + sign * d, white)
    put(hot, hot, white)
    return size, rows


def main():
    for s in SCALE_SIZES:
        write_png(os.path.join(ROOT, "images", "warning_%d.png" % s), s, s, render(s, warning_layers()))
    write_png(os.path.join(ROOT, "icons", "vemi_256.png"), 256, 256, render(256, icon_layers(), samples=2))
    size, rows = cross_cursor()
    write_png(os.path.join(ROOT, "cursors", "cross.png"), size, size, rows)


if __name__ == "__main__":
    main()
