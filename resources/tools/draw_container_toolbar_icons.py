#!/usr/bin/env python3
"""Draws the image container toolbar's icons as PNG files (RGBA, straight alpha).

Writes next to this script's parent folder:
  images/container_close_1410.png, images/container_close_1411.png
      the close button, normal and pressed (24 x 24, drawn at 20 x 20)
  images/container_sync_1396.png .. images/container_sync_1401.png
      the synchronization indicator (20 x 20): 1396 mode 1, 1397 mode 2,
      1398 mode 3, 1399 mode 4, 1400 mode 2 waiting, 1401 mode 4 waiting
The files are committed; the build only embeds them.
"""
import math
import os

from draw_resources import ROOT, render, ring_arc, stroked, write_png


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def close_layers(pressed):
    face = (150, 40, 40) if pressed else (70, 70, 78)
    rim = (235, 235, 235) if pressed else (200, 200, 205)
    cross = [((0.33, 0.33), (0.67, 0.67)), ((0.67, 0.33), (0.33, 0.67))]
    return [
        (rim, disc(0.5, 0.5, 0.46)),
        (face, disc(0.5, 0.5, 0.40)),
        ((255, 255, 255), stroked(cross, 0.10)),
    ]


def sync_layers(mode, waiting):
    # Two chain links; the mode is told by the number of dots under them,
    # a waiting entry by an amber face instead of a green one.
    face = (205, 145, 30) if waiting else (40, 140, 70)
    links = ring_arc(0.38, 0.42, 0.17, 0, 360) + ring_arc(0.62, 0.42, 0.17, 0, 360)
    layers = [
        ((30, 30, 34), lambda x, y: 0.04 <= x <= 0.96 and 0.04 <= y <= 0.96),
        (face, lambda x, y: 0.1 <= x <= 0.9 and 0.1 <= y <= 0.9),
        ((255, 255, 255), stroked(links, 0.08)),
    ]
    for i in range(mode):
        cx = 0.5 + (i - (mode - 1) / 2) * 0.16
        layers.append(((255, 255, 255), disc(cx, 0.77, 0.055)))
    return layers


def main():
    images = os.path.join(ROOT, "images")
    for picture_id, pressed in ((1410, False), (1411, True)):
        write_png(os.path.join(images, f"container_close_{picture_id}.png"), 24, 24,
                  render(24, close_layers(pressed)))
    for picture_id, (mode, waiting) in zip(range(1396, 1402),
                                           ((1, False), (2, False), (3, False), (4, False), (2, True), (4, True))):
        write_png(os.path.join(images, f"container_sync_{picture_id}.png"), 20, 20,
                  render(20, sync_layers(mode, waiting)))


if __name__ == "__main__":
    main()
