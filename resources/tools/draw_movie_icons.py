#!/usr/bin/env python3
"""Draws the movie bar's twelve button pictures (22 x 22, RGBA):
  images/movie_<id>.png   3000 play, 3001 pause, 3002 rewind, 3003 rewind dimmed,
                          3004 fast forward, 3005 fast forward dimmed, 3006 pause
                          dimmed, 3007 play dimmed, 3008 next frame, 3009 next
                          frame dimmed, 3012 previous frame, 3013 previous frame
                          dimmed.
Light pictures are near white, dimmed ones mid grey, both on a transparent
ground; the shapes are described in the unit square (y down) and rasterised
with draw_resources' supersampling.  The files are committed; the build
embeds them.
"""
import os

from draw_resources import ROOT, inside_polygon, render, write_png

SIZE = 22
LIGHT = (235, 235, 235)
DIMMED = (105, 105, 105)


def triangle(left, right, top=0.2, bottom=0.8, pointing_right=True):
    """A triangle in the band [left, right] with its tip at mid height."""
    if pointing_right:
        pts = [(left, top), (right, 0.5), (left, bottom)]
    else:
        pts = [(right, top), (left, 0.5), (right, bottom)]
    return lambda x, y: inside_polygon(x, y, pts)


def bar(left, right, top=0.22, bottom=0.78):
    return lambda x, y: left <= x <= right and top <= y <= bottom


def any_of(*tests):
    return lambda x, y: any(t(x, y) for t in tests)


SHAPES = {
    "play": triangle(0.3, 0.78, 0.18, 0.82),
    "pause": any_of(bar(0.27, 0.43, 0.2, 0.8), bar(0.57, 0.73, 0.2, 0.8)),
    "next": any_of(triangle(0.22, 0.62), bar(0.64, 0.76)),
    "previous": any_of(bar(0.24, 0.36), triangle(0.38, 0.78, pointing_right=False)),
    "forward": any_of(triangle(0.14, 0.5, 0.25, 0.75), triangle(0.5, 0.86, 0.25, 0.75)),
    "rewind": any_of(triangle(0.14, 0.5, 0.25, 0.75, False), triangle(0.5, 0.86, 0.25, 0.75, False)),
}

ICONS = [
    (3000, "play", LIGHT), (3001, "pause", LIGHT), (3002, "rewind", LIGHT), (3003, "rewind", DIMMED),
    (3004, "forward", LIGHT), (3005, "forward", DIMMED), (3006, "pause", DIMMED), (3007, "play", DIMMED),
    (3008, "next", LIGHT), (3009, "next", DIMMED), (3012, "previous", LIGHT), (3013, "previous", DIMMED),
]


def main():
    for picture_id, shape, colour in ICONS:
        path = os.path.join(ROOT, "images", "movie_%d.png" % picture_id)
        write_png(path, SIZE, SIZE, render(SIZE, [(colour, SHAPES[shape])]))


if __name__ == "__main__":
    main()
