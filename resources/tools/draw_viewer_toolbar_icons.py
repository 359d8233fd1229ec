#!/usr/bin/env python3
"""Draws the pictures of the viewer page toolbar and its page-type widgets:
  images/toolbar_<id>.png   id = base + k, k the display scale index (1.0 to
                            3.0 in steps of 0.25); sizes at 1.0 times the
                            scale, rounded half up (22 -> 22, 28, 33, 39, 44,
                            50, 55, 61, 66); light grey 173 (normal) or dark
                            grey 90 (disabled) on a transparent ground.
  images/toolbar_1326.png   the "Visible" menu button's down triangle, 16 x 16.
Bases: 1759 gear; 1786/1795 close all (a diagonal cross); 1804/1813 next
study (a triangle pointing right); 1822/1831 previous study (pointing left);
1840/1849 arrange (32 x 22 at 1.0: a frame of one tall and two stacked panes
with a small down triangle right of it); 1858 zoom (a small pane top-left in
a frame, arrows outward), 1867 zoom on (the pane filling the frame, arrows
inward), 1876 zoom disabled.  Shapes are described in the unit square (y
down) of the picture.  The files are committed; the build embeds them.
"""
import math
import os

from draw_resources import ROOT, inside_polygon, render_rect as render, seg_dist, write_png

SCALES = [1.0 + 0.25 * k for k in range(9)]
NORMAL = (173, 173, 173)
DISABLED = (90, 90, 90)
BLACK = (0, 0, 0)


def half_up(v):
    return int(math.floor(v + 0.5))


def poly(pts):
    return lambda x, y: inside_polygon(x, y, pts)


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def strokes(segments, width):
    return lambda x, y: any(seg_dist(x, y, a, b) <= width / 2 for a, b in segments)


def any_of(*tests):
    return lambda x, y: any(t(x, y) for t in tests)


def gear(x, y):
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx)
    tooth = math.cos(8 * angle) > 0.3
    outer = 0.42 if tooth else 0.33
    return 0.14 <= r <= outer


def cross(x, y):
    return strokes([((0.2, 0.2), (0.8, 0.8)), ((0.8, 0.2), (0.2, 0.8))], 0.14)(x, y)


RIGHT = poly([(0.3, 0.18), (0.3, 0.82), (0.78, 0.5)])
LEFT = poly([(0.7, 0.18), (0.7, 0.82), (0.22, 0.5)])


def frame_lines(x0, y0, x1, y1, w):
    return strokes([((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))], w)


def arrange_layers(colour):
    # The panes in a frame of the left 22/32 of the picture, the triangle
    # right of it.
    x0, x1, y0, y1 = 0.06, 0.66, 0.12, 0.88
    mid_x, mid_y = 0.33, 0.5
    return [
        (colour, box(x0, y0, x1, y1)),
        (BLACK, frame_lines(x0, y0, x1, y1, 0.05)),
        (BLACK, strokes([((mid_x, y0), (mid_x, y1)), ((mid_x, mid_y), (x1, mid_y))], 0.05)),
        (colour, poly([(0.75, 0.4), (0.95, 0.4), (0.85, 0.62)])),
    ]


def arrows(outward):
    """Four corner arrows, pointing away from the centre or towards it."""
    layers = []
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        tip = (0.5 + sx * 0.44, 0.5 + sy * 0.44) if outward else (0.5 + sx * 0.24, 0.5 + sy * 0.24)
        tail = (0.5 + sx * 0.26, 0.5 + sy * 0.26) if outward else (0.5 + sx * 0.44, 0.5 + sy * 0.44)
        back = (-sx, -sy) if outward else (sx, sy)
        head = [tip, (tip[0] + back[0] * 0.16, tip[1]), (tip[0], tip[1] + back[1] * 0.16)]
        layers.append(strokes([(tail, tip)], 0.07))
        layers.append(poly(head))
    return any_of(*layers)


def zoom_layers(colour, on):
    frame = (0.18, 0.18, 0.82, 0.82)
    pane = frame if on else (0.18, 0.18, 0.44, 0.44)
    return [
        (colour, box(*pane)),
        (BLACK, frame_lines(*frame, 0.05)),
        (colour, arrows(not on)),
    ]


SQUARE = {
    1759: [(NORMAL, gear)],
    1786: [(NORMAL, cross)],
    1795: [(DISABLED, cross)],
    1804: [(NORMAL, RIGHT)],
    1813: [(DISABLED, RIGHT)],
    1822: [(NORMAL, LEFT)],
    1831: [(DISABLED, LEFT)],
    1858: zoom_layers(NORMAL, False),
    1867: zoom_layers(NORMAL, True),
    1876: zoom_layers(DISABLED, False),
}
WIDE = {1840: arrange_layers(NORMAL), 1849: arrange_layers(DISABLED)}


def path_of(picture_id):
    return os.path.join(ROOT, "images", "toolbar_%d.png" % picture_id)


def main():
    for k, s in enumerate(SCALES):
        side = half_up(22 * s)
        for base, layers in SQUARE.items():
            write_png(path_of(base + k), side, side, render(side, side, layers))
        width = half_up(32 * s)
        for base, layers in WIDE.items():
            write_png(path_of(base + k), width, side, render(width, side, layers))
    write_png(path_of(1326), 16, 16, render(16, 16, [(NORMAL, poly([(0.2, 0.35), (0.8, 0.35), (0.5, 0.7)]))]))


if __name__ == "__main__":
    main()
