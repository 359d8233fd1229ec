#!/usr/bin/env python3
"""Draws the database view's own pictures (run from anywhere; the files are
committed and the build only embeds them):
  images/report_status_1387.png .. 1389.png  report status marks, 16 x 16:
      a yellow pencil on a square, a green check mark, a blue flag
  images/icon_placeholder_<id>.bmp  100 x 100, 24-bit placeholders of the icon
      list: 1239 a closed grey book on white, 1409 a black square with a grey
      border, 1257 the book crossed out, 1258 a slice labelled DCM crossed out
  images/icon_folder_1241.bmp and icon_folder_mask_1242.bmp  the folder a
      series thumbnail is drawn on, and its alpha mask (white opaque)
  images/icon_drag_mask_1243.bmp  the drag image mask, all black
"""
import os

from draw_resources import ROOT, write_png, inside_polygon
import theme_artwork


def square_png(path, layers, size=16):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px = (0, 0, 0, 0)
            for colour, test in layers:
                if test(x + 0.5, y + 0.5):
                    px = colour + (255,)
            row.append(px)
        rows.append(row)
    write_png(path, size, size, rows)


def report_marks():
    out = os.path.join(ROOT, "images")
    pencil = [
        ((90, 90, 90), lambda x, y: 1 <= x <= 15 and 1 <= y <= 15 and (x < 2 or x > 14 or y < 2 or y > 14)),
        ((240, 200, 20), lambda x, y: inside_polygon(x, y, [(4, 10), (10, 4), (12, 6), (6, 12)])),
        ((60, 40, 20), lambda x, y: inside_polygon(x, y, [(4, 10), (6, 12), (3, 13)])),
    ]
    check = [((30, 170, 40), lambda x, y: inside_polygon(x, y, [(2, 8), (4, 6), (7, 9), (13, 2), (15, 4), (7, 13)]))]
    flag = [
        ((40, 40, 40), lambda x, y: 3 <= x <= 4.5 and 2 <= y <= 15),
        ((40, 90, 220), lambda x, y: inside_polygon(x, y, [(4.5, 2), (14, 5), (4.5, 9)])),
    ]
    for ident, layers in ((1387, pencil), (1388, check), (1389, flag)):
        square_png(os.path.join(out, "report_status_%d.png" % ident), layers)


def picture(draw):
    return [[draw(x, y) for x in range(100)] for y in range(100)]


def book(x, y, back):
    cover = 25 <= x <= 75 and 15 <= y <= 85
    spine = 25 <= x <= 32 and 15 <= y <= 85
    pages = 70 <= x <= 75 and 18 <= y <= 82 and y % 4 == 0
    if spine:
        return (90, 90, 90)
    if pages:
        return (230, 230, 230)
    if cover:
        return (150, 150, 150)
    return back


def crossed(colour, x, y):
    if abs(x - y) <= 1 or abs(x + y - 99) <= 1:
        return (220, 0, 0)
    return colour


DCM = ["X   X  XXX X   X", "XX XX X    XX XX", "X X X X    X X X", "X   X X    X   X", "X   X  XXX X   X"]


def slice_picture(x, y):
    if 20 <= x < 80 and 20 <= y < 80:
        if (x - 50) ** 2 + (y - 50) ** 2 <= 22 ** 2:
            shade = 90 + int(((x - 50) ** 2 + (y - 50) ** 2) ** 0.5 * 3)
            return (shade, shade, shade)
        return (10, 10, 10)
    # "DCM" in blocks of 2 pixels along the bottom.
    col, row = (x - 34) // 2, (y - 86) // 2
    if 0 <= row < 5 and 0 <= col < 16:
        if DCM[row][col] == "X":
            return (220, 220, 220)
    return (40, 40, 40)


def placeholders():
    out = os.path.join(ROOT, "images")
    theme_artwork.write_bmp(os.path.join(out, "icon_placeholder_1239.bmp"), picture(lambda x, y: book(x, y, (255, 255, 255))))
    theme_artwork.write_bmp(os.path.join(out, "icon_placeholder_1409.bmp"),
                            picture(lambda x, y: (128, 128, 128) if x < 2 or y < 2 or x > 97 or y > 97 else (0, 0, 0)))
    theme_artwork.write_bmp(os.path.join(out, "icon_placeholder_1257.bmp"),
                            picture(lambda x, y: crossed(book(x, y, (255, 255, 255)), x, y)))
    theme_artwork.write_bmp(os.path.join(out, "icon_placeholder_1258.bmp"),
                            picture(lambda x, y: crossed(slice_picture(x, y), x, y)))


def folder_shape(x, y):
    tab = 4 <= x <= 40 and 8 <= y <= 16
    body = 2 <= x <= 97 and 14 <= y <= 97
    return tab or body


def folder():
    out = os.path.join(ROOT, "images")
    theme_artwork.write_bmp(os.path.join(out, "icon_folder_1241.bmp"),
                            picture(lambda x, y: ((200, 160, 60) if y < 20 else (225, 185, 80)) if folder_shape(x, y)
                                    else (0, 0, 0)))
    theme_artwork.write_bmp(os.path.join(out, "icon_folder_mask_1242.bmp"),
                            picture(lambda x, y: (255, 255, 255) if folder_shape(x, y) else (0, 0, 0)))
    theme_artwork.write_bmp(os.path.join(out, "icon_drag_mask_1243.bmp"), picture(lambda x, y: (0, 0, 0)))


if __name__ == "__main__":
    report_marks()
    placeholders()
    folder()
