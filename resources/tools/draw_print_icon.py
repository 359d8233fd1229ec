#!/usr/bin/env python3
"""Draws the print window's icon (a printer with a sheet coming out) as a PNG
file (RGBA, straight alpha): icons/print_3020.png, 64 x 64.  The file is
committed; the build only embeds it."""
import os

from draw_resources import ROOT, render, write_png


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def printer_layers():
    return [
        ((250, 250, 250), box(0.28, 0.08, 0.72, 0.40)),   # the sheet waiting at the back
        ((70, 74, 82), box(0.08, 0.36, 0.92, 0.74)),      # the body
        ((110, 116, 128), box(0.12, 0.40, 0.88, 0.52)),   # its top
        ((40, 200, 90), box(0.78, 0.44, 0.84, 0.48)),     # the lamp
        ((30, 32, 36), box(0.22, 0.60, 0.78, 0.64)),      # the slot
        ((255, 255, 255), box(0.26, 0.62, 0.74, 0.94)),   # the printed sheet
        ((35, 148, 240), box(0.32, 0.70, 0.68, 0.73)),    # its lines
        ((35, 148, 240), box(0.32, 0.77, 0.62, 0.80)),
        ((35, 148, 240), box(0.32, 0.84, 0.66, 0.87)),
    ]


def main():
    size = 64
    write_png(os.path.join(ROOT, "icons", "print_3020.png"), size, size, render(size, printer_layers()))


if __name__ == "__main__":
    main()
