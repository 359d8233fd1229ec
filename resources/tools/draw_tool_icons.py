#!/usr/bin/env python3
"""Draws the image container tools' icons as PNG files (RGBA, straight alpha).

Writes next to this script's parent folder, one picture per display scale
1.0, 1.25 ... 3.0 (24 px at scale 1):
  images/tool_<id>.png
      window level 1299, 1427-1434; pan 1435-1443; rotate 1444-1452;
      zoom 1453-1461; scope 1359, 1463-1470; frames 1301, 1472-1479
The files are committed; the build only embeds them.
"""
import math
import os

from draw_resources import ROOT, render, ring_arc, stroked, write_png

SIZES = [24, 30, 36, 42, 48, 54, 60, 66, 72]  # 24 px at scales 1, 1.25 ... 3

IDS = {
    "window_level": [1299] + list(range(1427, 1435)),
    "pan": list(range(1435, 1444)),
    "rotate": list(range(1444, 1453)),
    "zoom": list(range(1453, 1462)),
    "scope": [1359] + list(range(1463, 1471)),
    "frame": [1301] + list(range(1472, 1480)),
}

INK = (235, 235, 240)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def window_level_layers():
    # A disc, half dark and half light: contrast and brightness.
    return [
        (INK, disc(0.5, 0.5, 0.42)),
        ((40, 40, 44), lambda x, y: (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.34 ** 2 and x >= 0.5),
        ((200, 200, 205), lambda x, y: (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.34 ** 2 and x < 0.5),
    ]


def arrow_heads(cx, cy, r, head):
    # Four arrow heads pointing out of the centre.
    segments = []
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        tip = (cx + dx * r, cy + dy * r)
        px, py = -dy, dx
        segments.append((tip, (tip[0] - dx * head + px * head, tip[1] - dy * head + py * head)))
        segments.append((tip, (tip[0] - dx * head - px * head, tip[1] - dy * head - py * head)))
    return segments


def pan_layers():
    cross = [((0.12, 0.5), (0.88, 0.5)), ((0.5, 0.12), (0.5, 0.88))]
    return [(INK, stroked(cross + arrow_heads(0.5, 0.5, 0.38, 0.14), 0.09))]


def rotate_layers():
    arc = ring_arc(0.5, 0.5, 0.32, 200, 500)
    end = arc[-1][1]
    angle = math.radians(500)
    tangent = (-math.sin(angle), math.cos(angle))
    normal = (math.cos(angle), math.sin(angle))
    head = [(end, (end[0] - tangent[0] * 0.15 + normal[0] * 0.12, end[1] - tangent[1] * 0.15 + normal[1] * 0.12)),
            (end, (end[0] - tangent[0] * 0.15 - normal[0] * 0.12, end[1] - tangent[1] * 0.15 - normal[1] * 0.12))]
    return [(INK, stroked(arc + head, 0.09))]


def zoom_layers():
    lens = ring_arc(0.42, 0.42, 0.26, 0, 360)
    handle = [((0.61, 0.61), (0.88, 0.88))]
    plus = [((0.30, 0.42), (0.54, 0.42)), ((0.42, 0.30), (0.42, 0.54))]
    return [(INK, stroked(lens + handle, 0.09)), (INK, stroked(plus, 0.07))]


def scope_layers():
    # A magnifier over a small square: the loupe.
    lens = ring_arc(0.45, 0.45, 0.30, 0, 360)
    handle = [((0.67, 0.67), (0.9, 0.9))]
    return [
        ((120, 160, 220), disc(0.45, 0.45, 0.28)),
        ((235, 235, 240), lambda x, y: 0.36 <= x <= 0.54 and 0.36 <= y <= 0.54),
        (INK, stroked(lens + handle, 0.1)),
    ]


def frame_layers():
    # Three stacked frames and a double arrow underneath.
    layers = []
    for i, shade in enumerate((110, 160, 230)):
        x0 = 0.12 + i * 0.1
        y0 = 0.12 + i * 0.1
        layers.append(((shade, shade, shade + 5), lambda x, y, x0=x0, y0=y0: x0 <= x <= x0 + 0.5 and y0 <= y <= y0 + 0.4))
    arrow = [((0.15, 0.85), (0.85, 0.85)), ((0.15, 0.85), (0.27, 0.76)), ((0.15, 0.85), (0.27, 0.94)),
             ((0.85, 0.85), (0.73, 0.76)), ((0.85, 0.85), (0.73, 0.94))]
    layers.append((INK, stroked(arrow, 0.07)))
    return layers


DRAWINGS = {
    "window_level": window_level_layers,
    "pan": pan_layers,
    "rotate": rotate_layers,
    "zoom": zoom_layers,
    "scope": scope_layers,
    "frame": frame_layers,
}


def main():
    images = os.path.join(ROOT, "images")
    for name, ids in IDS.items():
        layers = DRAWINGS[name]()
        for picture_id, size in zip(ids, SIZES):
            write_png(os.path.join(images, f"tool_{picture_id}.png"), size, size, render(size, layers))


if __name__ == "__main__":
    main()
