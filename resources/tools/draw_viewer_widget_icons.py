#!/usr/bin/env python3
"""Draws the pictures of the viewer toolbar's cine, hanging-protocol, tools
and 2D annotations widgets at the nine display scales (1.0 to 3.0 in steps
of 0.25; the sizes at 1.0 times the scale, rounded half up: 22 x 22 gives
22, 28, 33 ... 66, 22 x 16 gives 22 x 16 ... 66 x 48):
  images/toolbar_<id>.png   id = base + k, k the scale index
Light grey (173) for the normal look, dark grey (90) for the disabled one,
on a transparent ground.  Shapes are given in the pixels of scale 1.0 (y
down) and rasterised with 4 x 4 supersampling.  The files are committed; the
build embeds them.
"""
import math
import os

from draw_resources import ROOT, write_png
from draw_widget_icons import any_of, arc, poly
from draw_widget_icons import strokes as widget_strokes

SCALES = [1.0 + 0.25 * k for k in range(9)]
NORMAL = (173, 173, 173)
DISABLED = (90, 90, 90)


def half_up(v):
    return int(math.floor(v + 0.5))


def rasterise(width, height, base_w, base_h, test, colour, samples=4):
    rows = []
    fx, fy = base_w / width, base_h / height
    for py in range(height):
        row = []
        for px in range(width):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    if test((px + (sx + 0.5) / samples) * fx, (py + (sy + 0.5) / samples) * fy):
                        hits += 1
            a = round(255 * hits / (samples * samples))
            row.append(colour + (a,) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def strokes(segments, width=1.6):
    return widget_strokes(segments, width)


def ring(cx, cy, r, width=1.6):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# 22 x 22 at scale 1.0
PLAY = any_of(ring(11, 11, 9.5), poly([(8.5, 6.5), (8.5, 15.5), (15.5, 11)]))
PAUSE = any_of(ring(11, 11, 9.5), lambda x, y: 7.5 <= x <= 9.8 and 6.5 <= y <= 15.5,
               lambda x, y: 12.2 <= x <= 14.5 and 6.5 <= y <= 15.5)
# a screen above three small circles joined to it by lines
PROTOCOLS = any_of(strokes([((3, 2), (19, 2)), ((19, 2), (19, 11)), ((19, 11), (3, 11)), ((3, 11), (3, 2))]),
                   strokes([((11, 11), (4, 17.5)), ((11, 11), (11, 17)), ((11, 11), (18, 17.5))], 1.2),
                   disc(4, 18.5, 2.2), disc(11, 18.5, 2.2), disc(18, 18.5, 2.2))
# an arrow pointer
PICK = poly([(6, 2), (6, 18), (9.5, 14.5), (12, 20), (14.5, 19), (12, 13.5), (17, 13.5)])
# a dashed rectangle
SELECT = minus(strokes([((3, 4), (19, 4)), ((19, 4), (19, 18)), ((19, 18), (3, 18)), ((3, 18), (3, 4))]),
               lambda x, y: (int((x + y) / 2.5) % 2) == 1)
# a plus sign with a small down-pointing triangle
ACTIONS = any_of(lambda x, y: 6 <= x <= 8.5 and 2 <= y <= 15, lambda x, y: 1 <= x <= 13.5 and 7.3 <= y <= 9.7,
                 poly([(13, 15), (21, 15), (17, 20)]))

# 22 x 16 at scale 1.0: a loop of two arrows, the upper one pointing right
FORWARD = any_of(strokes(arc(11, 8, 5.5, 200, 340)), strokes(arc(11, 8, 5.5, 20, 160)),
                 poly([(14.8, 0.6), (19.5, 3.6), (14.3, 5.8)]), poly([(7.2, 10.2), (2.5, 12.4), (7.7, 15.4)]))
BACKWARD = lambda x, y: FORWARD(22 - x, y)
# two separate opposed arrows
SWING = any_of(strokes([((3, 5), (16, 5))]), poly([(15, 1.5), (20.5, 5), (15, 8.5)]),
               strokes([((6, 11), (19, 11))]), poly([(7, 7.5), (1.5, 11), (7, 14.5)]))
# a gauge with a needle
SPEED = any_of(strokes(arc(11, 13, 8.5, 180, 360)), strokes([((2.5, 13), (19.5, 13))]),
               strokes([((11, 13), (15.5, 6.5))], 1.8), disc(11, 13, 1.8))

# (base id, shape, colour, height at 1.0); every base covers the nine scales.
SETS = [
    (1606, PLAY, NORMAL, 22), (1615, PLAY, DISABLED, 22), (1624, PAUSE, NORMAL, 22),
    (1633, FORWARD, NORMAL, 16), (1642, FORWARD, DISABLED, 16),
    (1651, BACKWARD, NORMAL, 16), (1660, BACKWARD, DISABLED, 16),
    (1669, SWING, NORMAL, 16), (1678, SWING, DISABLED, 16),
    (1687, SPEED, NORMAL, 16), (1696, SPEED, DISABLED, 16),
    (1768, PROTOCOLS, NORMAL, 22), (1777, PROTOCOLS, DISABLED, 22),
    (1480, PICK, NORMAL, 22),
    (1588, SELECT, NORMAL, 22), (1597, ACTIONS, NORMAL, 22),
]


def main():
    for base, shape, colour, height in SETS:
        for k, s in enumerate(SCALES):
            w, h = half_up(22 * s), half_up(height * s)
            path = os.path.join(ROOT, "images", "toolbar_%d.png" % (base + k))
            write_png(path, w, h, rasterise(w, h, 22, height, shape, colour))


if __name__ == "__main__":
    main()
