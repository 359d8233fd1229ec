#!/usr/bin/env python3
"""Draws the icons of the 2D view's toolbar widgets at the nine display scales
(1.0 to 3.0 in steps of 0.25: 22, 28, 33, 39, 44, 50, 55, 61 and 66 pixels
square; the key image button's icons are 26 x 22 at 1.0, in proportion):
  images/widget_<id>.png   id = base + k, k the scale index; one set per look
                           (normal light, disabled dimmed, checked blue).
Export's normal icons skip 8105.  The shapes are described in the unit square
(y down) and rasterised with draw_resources' supersampling.  The files are
committed; the build embeds them.
"""
import math
import os

from draw_resources import ROOT, inside_polygon, render, seg_dist, write_png

SIZES = [22, 28, 33, 39, 44, 50, 55, 61, 66]
LIGHT = (225, 225, 225)
DIMMED = (100, 100, 100)
CHECKED = (90, 170, 255)


def strokes(segments, width=0.08):
    return lambda x, y: any(seg_dist(x, y, a, b) <= width / 2 for a, b in segments)


def arc(cx, cy, r, start, end, steps=20):
    pts = [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
            cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]
    return list(zip(pts, pts[1:]))


def poly(pts):
    return lambda x, y: inside_polygon(x, y, pts)


def any_of(*tests):
    return lambda x, y: any(t(x, y) for t in tests)


def frame(x0, y0, x1, y1):
    return [((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))]


SHAPES = {
    "flip_h": any_of(poly([(0.44, 0.25), (0.44, 0.75), (0.12, 0.5)]), poly([(0.56, 0.25), (0.56, 0.75), (0.88, 0.5)])),
    "flip_v": any_of(poly([(0.25, 0.44), (0.75, 0.44), (0.5, 0.12)]), poly([(0.25, 0.56), (0.75, 0.56), (0.5, 0.88)])),
    "rotate_cw": any_of(strokes(arc(0.5, 0.52, 0.28, 200, 430)), poly([(0.62, 0.1), (0.62, 0.42), (0.88, 0.26)])),
    "rotate_ccw": any_of(strokes(arc(0.5, 0.52, 0.28, 110, 340)), poly([(0.38, 0.1), (0.38, 0.42), (0.12, 0.26)])),
    "fit": strokes(frame(0.2, 0.2, 0.8, 0.8) + [((0.08, 0.08), (0.3, 0.3)), ((0.92, 0.08), (0.7, 0.3)),
                                                ((0.08, 0.92), (0.3, 0.7)), ((0.92, 0.92), (0.7, 0.7))]),
    "original": any_of(strokes(frame(0.15, 0.15, 0.85, 0.85)), lambda x, y: 0.38 <= x <= 0.62 and 0.38 <= y <= 0.62),
    "key": any_of(strokes(arc(0.3, 0.5, 0.14, 0, 360)), strokes([((0.44, 0.5), (0.88, 0.5)), ((0.78, 0.5), (0.78, 0.68)),
                                                             ((0.66, 0.5), (0.66, 0.64))])),
    "reset": any_of(strokes(arc(0.5, 0.5, 0.3, 300, 600)), poly([(0.62, 0.12), (0.86, 0.3), (0.58, 0.38)])),
    "reorder": any_of(lambda x, y: 0.15 <= x <= 0.85 and 0.2 <= y <= 0.32,
                      lambda x, y: 0.15 <= x <= 0.65 and 0.44 <= y <= 0.56,
                      lambda x, y: 0.15 <= x <= 0.45 and 0.68 <= y <= 0.8),
    "print": any_of(lambda x, y: 0.12 <= x <= 0.88 and 0.4 <= y <= 0.7, strokes(frame(0.3, 0.14, 0.7, 0.4)),
                    lambda x, y: 0.3 <= x <= 0.7 and 0.62 <= y <= 0.86),
    "snapshot": any_of(lambda x, y: 0.12 <= x <= 0.88 and 0.3 <= y <= 0.8 and math.hypot(x - 0.5, y - 0.55) > 0.15,
                       lambda x, y: 0.36 <= x <= 0.64 and 0.2 <= y <= 0.3),
    "export": any_of(strokes([((0.2, 0.45), (0.2, 0.85)), ((0.2, 0.85), (0.8, 0.85)), ((0.8, 0.85), (0.8, 0.45)),
                              ((0.5, 0.65), (0.5, 0.25))]), poly([(0.32, 0.3), (0.68, 0.3), (0.5, 0.08)])),
    "tiling": any_of(*[(lambda i, j: (lambda x, y: 0.14 + i * 0.38 <= x <= 0.48 + i * 0.38
                                     and 0.14 + j * 0.38 <= y <= 0.48 + j * 0.38))(i, j)
                       for i in (0, 1) for j in (0, 1)]),
    "sync": any_of(strokes(arc(0.38, 0.5, 0.2, 0, 360)), strokes(arc(0.62, 0.5, 0.2, 0, 360))),
}

# (base id, shape, look); every base covers the nine scales.
SETS = [
    (1885, "flip_h", LIGHT), (1894, "flip_h", DIMMED), (1903, "flip_v", LIGHT), (1912, "flip_v", DIMMED),
    (8000, "rotate_cw", LIGHT), (8009, "rotate_cw", DIMMED), (8018, "rotate_ccw", LIGHT), (8027, "rotate_ccw", DIMMED),
    (1921, "fit", LIGHT), (1930, "fit", DIMMED), (1939, "original", LIGHT), (1948, "original", DIMMED),
    (1957, "key", LIGHT), (1966, "key", DIMMED), (8036, "reset", LIGHT), (8045, "reset", DIMMED),
    (8081, "reorder", LIGHT), (8090, "reorder", DIMMED), (8136, "print", LIGHT), (8145, "print", DIMMED),
    (8118, "snapshot", LIGHT), (8127, "snapshot", DIMMED), (8109, "export", DIMMED),
    (1489, "tiling", LIGHT), (1498, "tiling", DIMMED),
    (8054, "sync", LIGHT), (8063, "sync", DIMMED), (8072, "sync", CHECKED),
]
EXPORT_NORMAL = [8099, 8100, 8101, 8102, 8103, 8104, 8106, 8107, 8108]
KEY_IDS = range(1957, 1975)


def draw(picture_id, shape, colour, k):
    side = SIZES[k]
    path = os.path.join(ROOT, "images", "widget_%d.png" % picture_id)
    if picture_id in KEY_IDS:
        # 26 x 22 at 1.0: the square picture centred in a wider frame.
        width = round(26 * side / 22)
        square = render(side, [(colour, SHAPES[shape])])
        pad = (width - side) // 2
        rows = [[(0, 0, 0, 0)] * pad + row + [(0, 0, 0, 0)] * (width - side - pad) for row in square]
        write_png(path, width, side, rows)
    else:
        write_png(path, side, side, render(side, [(colour, SHAPES[shape])]))


def main():
    for base, shape, colour in SETS:
        for k in range(9):
            draw(base + k, shape, colour, k)
    for k, picture_id in enumerate(EXPORT_NORMAL):
        draw(picture_id, "export", LIGHT, k)


if __name__ == "__main__":
    main()
