#!/usr/bin/env python3
"""Draws the toolbar pictures of the nine annotation kinds the user draws, at
the nine display scales (34 px at 1.0 up to 102 px at 3.0, in steps of 0.25):
  images/annotation_<id>.png   ids 1507 .. 1587, nine consecutive ids a kind
                               (scale 1.0 first): measure 1507, angle 1516,
                               arrow 1525, ellipse 1534, line 1543, polyline
                               1552, polygon 1561, rectangle 1570, text 1579.
Each picture is described in the unit square (y down) and rasterised with
draw_resources' supersampling.  The files are committed; the build embeds them.
"""
import math
import os

from draw_resources import ROOT, SCALE_SIZES, render, ring_arc, stroked, write_png

LIGHT = (235, 240, 245)
ACCENT = (120, 190, 255)
SHADE = (30, 40, 55)
W = 0.075  # stroke width


def handles(points, r=0.06):
    return (ACCENT, lambda x, y: any(math.hypot(x - px, y - py) <= r for px, py in points))


def figure(segments, points=()):
    """A light stroke on a dark outline, with accent handles on `points`."""
    layers = [(SHADE, stroked(segments, W + 0.05)), (LIGHT, stroked(segments, W))]
    if points:
        layers.append(handles(points))
    return layers


def polyline(pts, closed=False):
    segs = list(zip(pts, pts[1:]))
    if closed:
        segs.append((pts[-1], pts[0]))
    return segs


def measure():
    a, b = (0.15, 0.78), (0.85, 0.22)
    ticks = []
    for i in range(1, 6):
        t = i / 6
        cx, cy = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        n = 0.06 if i % 3 else 0.1
        ticks.append(((cx - n * 0.62, cy - n * 0.78), (cx, cy)))
    return figure([(a, b)] + ticks, [a, b])


def angle():
    v = (0.18, 0.8)
    p, q = (0.85, 0.8), (0.62, 0.2)
    arc = ring_arc(v[0], v[1], 0.32, -69, 0, 12)
    return figure([(v, p), (v, q)] + arc, [v, p, q])


def arrow():
    a, b = (0.15, 0.85), (0.82, 0.18)
    head = [(b, (0.52, 0.2)), (b, (0.8, 0.48))]
    return figure([(a, b)] + head, [a])


def ellipse():
    pts = [(0.5 + 0.38 * math.cos(2 * math.pi * i / 40), 0.5 + 0.25 * math.sin(2 * math.pi * i / 40))
           for i in range(40)]
    return figure(polyline(pts, True), [(0.88, 0.5), (0.5, 0.25)])


def line():
    a, b = (0.15, 0.8), (0.85, 0.2)
    return figure([(a, b)], [a, b])


def polyline_icon():
    pts = [(0.12, 0.75), (0.35, 0.3), (0.6, 0.7), (0.88, 0.22)]
    return figure(polyline(pts), pts)


def polygon():
    pts = [(0.5 + 0.37 * math.cos(math.radians(-90 + 72 * i)), 0.53 + 0.37 * math.sin(math.radians(-90 + 72 * i)))
           for i in range(5)]
    return figure(polyline(pts, True), pts)


def rectangle():
    pts = [(0.16, 0.24), (0.84, 0.24), (0.84, 0.76), (0.16, 0.76)]
    return figure(polyline(pts, True), pts)


def text():
    segs = [((0.22, 0.2), (0.78, 0.2)), ((0.5, 0.2), (0.5, 0.82)), ((0.38, 0.82), (0.62, 0.82))]
    return [(SHADE, stroked(segs, 0.16)), (LIGHT, stroked(segs, 0.11))]


KINDS = [(1507, measure), (1516, angle), (1525, arrow), (1534, ellipse), (1543, line), (1552, polyline_icon),
         (1561, polygon), (1570, rectangle), (1579, text)]


def main():
    for first, layers in KINDS:
        for step, size in enumerate(SCALE_SIZES):
            path = os.path.join(ROOT, "images", "annotation_%d.png" % (first + step))
            write_png(path, size, size, render(size, layers(), samples=3))


if __name__ == "__main__":
    main()
