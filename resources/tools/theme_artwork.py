#!/usr/bin/env python3
"""The dark theme's artwork, drawn from its geometry (called by draw_resources.py).

Masks work in pairs: a shape bitmap gives each pixel's colour, an alpha
bitmap its opacity (255 minus its blue: black opaque, white transparent).
The key colour (128, 1, 1) in a shape marks where a control's own fill
shows through.  The 19 x 19 masks are read by the nine-slice rule: corners
from columns / rows 0-8 and 10-18, edges and interior from column / row 10.

Files (theme/<id>.bmp, 24-bit bottom-up; theme/<id>.png, RGBA):
  6200-6204        button (bordered shape, two alphas; plain shape and alpha)
  6205-6211        check box pictures (16 x 16) and their mask 6207
  6212-6216        colour button (bordered shape, two alphas; plain pair)
  6217-6224        field frame kind 0; 6225-6232 the same roles for kind 1
  6233-6239        date and time indicator icons (16 x 16), mask 6236
  6240-6243        button group item shapes, styles 4 and 20
  6244-6248        radio button pictures (16 x 16), mask 6246
  1227, 1228       the disapproval box's warning picture and mask (34 x 34)
  6252-6313        database toolbar pictures with masks (34 x 34)
  6326-6577        database toolbar PNGs: kind base B, picture i, scale s -> B + 9 i + s
"""
import math
import os
import struct

import draw_resources as dr

KEY = (128, 1, 1)
ORANGE = (210, 144, 57)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
OPAQUE = (0, 0, 0)          # alpha mask: blue 0
CLEAR = (255, 255, 255)     # alpha mask: blue 255


def grey(v):
    return (v, v, v)


def alpha_px(a):
    """The alpha-mask pixel giving opacity a."""
    return grey(255 - a)


def write_bmp(path, rows):
    """rows: top-down rows of (r, g, b); written as a bottom-up 24-bit BMP."""
    h = len(rows)
    w = len(rows[0])
    pad = (4 - (w * 3) % 4) % 4
    body = bytearray()
    for row in reversed(rows):
        for r, g, b in row:
            body += bytes((b, g, r))
        body += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def grid(size, fn):
    return [[fn(x, y) for x in range(size)] for y in range(size)]


# ---- rounded rectangles on the 19 x 19 grid ----------------------------------

def cut_corner(x, y, x0, y0, x1, y1):
    """The three outermost pixels of each corner of the rectangle."""
    for cx, cy, dx, dy in ((x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)):
        if (x, y) in ((cx, cy), (cx + dx, cy), (cx, cy + dy)):
            return True
    return False


def in_rounded(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1 and not cut_corner(x, y, x0, y0, x1, y1)


def on_rounded_border(x, y, x0, y0, x1, y1):
    if not in_rounded(x, y, x0, y0, x1, y1):
        return False
    if x in (x0, x1) or y in (y0, y1):
        return True
    return (x, y) in ((x0 + 1, y0 + 1), (x1 - 1, y0 + 1), (x0 + 1, y1 - 1), (x1 - 1, y1 - 1))


def ring_around(x, y, x0, y0, x1, y1):
    """One pixel outside the rounded rectangle, touching it (rounded too)."""
    if in_rounded(x, y, x0, y0, x1, y1):
        return False
    if not (x0 - 1 <= x <= x1 + 1 and y0 - 1 <= y <= y1 + 1):
        return False
    return any(in_rounded(x + dx, y + dy, x0, y0, x1, y1) for dx in (-1, 0, 1) for dy in (-1, 0, 1))


def shape_mask(inset, border, interior, outside):
    lo, hi = inset, 18 - inset

    def px(x, y):
        if on_rounded_border(x, y, lo, lo, hi, hi):
            return border
        if in_rounded(x, y, lo, lo, hi, hi):
            return interior
        return outside
    return grid(19, px)


def alpha_mask(inset, ring=False, ring_alpha=255, border_alpha=255):
    lo, hi = inset, 18 - inset

    def px(x, y):
        if on_rounded_border(x, y, lo, lo, hi, hi):
            return alpha_px(border_alpha)
        if in_rounded(x, y, lo, lo, hi, hi):
            return OPAQUE
        if ring and ring_around(x, y, lo, lo, hi, hi):
            return alpha_px(ring_alpha)
        return CLEAR
    return grid(19, px)


def square_shape(inset, edge, interior, outside):
    lo, hi = inset, 18 - inset

    def px(x, y):
        if lo <= x <= hi and lo <= y <= hi:
            return edge if x in (lo, hi) or y in (lo, hi) else interior
        return outside
    return grid(19, px)


def square_alpha(inset, shadow=False):
    lo, hi = inset, 18 - inset
    ramp = {1: 150, 2: 90, 3: 40, 4: 12}

    def px(x, y):
        if lo <= x <= hi and lo <= y <= hi:
            return OPAQUE
        if not shadow:
            return CLEAR
        d = max(lo - x, x - hi, lo - y, y - hi)
        return alpha_px(ramp.get(d, 0))
    return grid(19, px)


def tab_shape(border, interior, outside, radius):
    """A tab: rounded top corners, square bottom."""
    def inside(x, y):
        if y < radius:
            for cx in (radius, 18 - radius):
                if (x < radius and cx == radius) or (x > 18 - radius and cx == 18 - radius):
                    return (x - cx) ** 2 + (y - radius) ** 2 <= radius * radius + 1
        return True

    def px(x, y):
        if not inside(x, y):
            return outside
        edge = x in (0, 18) or y in (0, 18) or any(not inside(x + dx, y + dy)
                                                 for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                                                 if 0 <= x + dx <= 18 and 0 <= y + dy <= 18)
        return border if edge else interior

    def alpha(x, y):
        return OPAQUE if inside(x, y) else CLEAR
    return grid(19, px), grid(19, alpha)


# ---- 16 x 16 pictures -----------------------------------------------------------

def check_pictures():
    """Check box: box 2..13, mask 6207."""
    def box(border, fill, mark):
        def px(x, y):
            if not (2 <= x <= 13 and 2 <= y <= 13):
                return BLACK
            if x in (2, 13) or y in (2, 13):
                return border
            if mark == "check":
                # A tick: down from (4, 7) to (6, 10), up to (11, 4), two pixels thick.
                for t in range(0, 30):
                    f = t / 29
                    if f < 0.3:
                        px_, py_ = 4 + f / 0.3 * 2, 7 + f / 0.3 * 3
                    else:
                        g = (f - 0.3) / 0.7
                        px_, py_ = 6 + g * 5, 10 - g * 6
                    if abs(x - px_) <= 0.7 and (abs(y - py_) <= 0.7 or abs(y - py_ - 1) <= 0.7):
                        return (255, 255, 255) if fill != grey(50) else grey(130)
            if mark == "third" and 5 <= x <= 10 and 5 <= y <= 10:
                return grey(180) if fill != grey(50) else grey(110)
            return fill
        return grid(16, px)

    mask = grid(16, lambda x, y: OPAQUE if 2 <= x <= 13 and 2 <= y <= 13 else CLEAR)
    on, off = (200, 200, 200), grey(100)
    return {
        6205: box(on, grey(62), None),
        6206: box(off, grey(50), None),
        6207: mask,
        6208: box(on, (54, 110, 180), "check"),
        6209: box(off, grey(50), "check"),
        6210: box(on, grey(62), "third"),
        6211: box(off, grey(50), "third"),
    }


def radio_pictures():
    def disc(x, y, r):
        return (x - 7.5) ** 2 + (y - 7.5) ** 2 <= r * r

    def pic(border, fill, dot):
        def px(x, y):
            if not disc(x, y, 6.4):
                return BLACK
            if not disc(x, y, 5.2):
                return border
            if dot and disc(x, y, 2.6):
                return dot
            return fill
        return grid(16, px)

    mask = grid(16, lambda x, y: OPAQUE if disc(x, y, 6.4) else CLEAR)
    return {
        6244: pic((200, 200, 200), grey(62), None),
        6245: pic(grey(100), grey(50), None),
        6246: mask,
        6247: pic((200, 200, 200), grey(62), (255, 255, 255)),
        6248: pic(grey(100), grey(50), grey(130)),
    }


def indicator_pictures():
    """Date and time indicators: a disc with a mark; mask 6236."""
    def disc(x, y, r):
        return (x - 7.5) ** 2 + (y - 7.5) ** 2 <= r * r

    def pic(ring, fill, mark):
        def px(x, y):
            if not disc(x, y, 7.0):
                return BLACK
            if not disc(x, y, 5.8):
                return ring
            if mark == "bar" and 4 <= x <= 11 and 7 <= y <= 8:
                return WHITE
            if mark == "cross" and (abs(x - y) <= 0.5 or abs(x + y - 15) <= 0.5) and 4 <= x <= 11:
                return WHITE
            if mark == "tick" and ((x == 5 and 7 <= y <= 9) or (x == 6 and 8 <= y <= 10) or
                                   (7 <= x <= 11 and y == 16 - x)):
                return WHITE
            return fill
        return grid(16, px)

    mask = grid(16, lambda x, y: OPAQUE if disc(x, y, 7.0) else CLEAR)
    dim = grey(90)
    return {
        6234: pic((230, 230, 230), (60, 140, 70), "tick"),    # indicator 1
        6239: pic((230, 230, 230), (150, 60, 60), "cross"),   # indicator 0
        6237: pic((230, 230, 230), (80, 80, 150), "bar"),     # indicator 2
        6235: pic(grey(140), dim, "tick"),
        6233: pic(grey(140), dim, "cross"),
        6238: pic(grey(140), dim, "bar"),
        6236: mask,
    }


# ---- pictures with masks and toolbar images ----------------------------------------

def split_colour_mask(rows):
    """RGBA rows -> (colour over black, mask 255 - alpha)."""
    colour = [[(r * a // 255, g * a // 255, b * a // 255) for r, g, b, a in row] for row in rows]
    mask = [[alpha_px(a) for r, g, b, a in row] for row in rows]
    return colour, mask


def rounded_square(x, y, r=0.2, m=0.06):
    cx = min(max(x, m + r), 1 - m - r)
    cy = min(max(y, m + r), 1 - m - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and m <= x <= 1 - m and m <= y <= 1 - m


# One glyph a picture of the database part, strokes in the unit square, drawn
# for what the database toolbar and its Preference Set box use each one for.
GLYPHS = {
    0: dr.ring_arc(0.5, 0.54, 0.22, -60, 240) + [((0.5, 0.22), (0.5, 0.5))],                 # quit
    1: [((0.28, 0.34), (0.72, 0.34)), ((0.28, 0.5), (0.72, 0.5)), ((0.28, 0.66), (0.72, 0.66)),
        ((0.4, 0.29), (0.4, 0.39)), ((0.6, 0.45), (0.6, 0.55)), ((0.36, 0.61), (0.36, 0.71))],  # preferences
    2: [((0.5, 0.22), (0.5, 0.6)), ((0.5, 0.6), (0.36, 0.46)), ((0.5, 0.6), (0.64, 0.46)),
        ((0.26, 0.62), (0.26, 0.76)), ((0.26, 0.76), (0.74, 0.76)), ((0.74, 0.76), (0.74, 0.62))],  # import
    3: [((0.5, 0.6), (0.5, 0.22)), ((0.5, 0.22), (0.36, 0.36)), ((0.5, 0.22), (0.64, 0.36)),
        ((0.26, 0.62), (0.26, 0.76)), ((0.26, 0.76), (0.74, 0.76)), ((0.74, 0.76), (0.74, 0.62))],  # export
    5: [((0.26, 0.4), (0.74, 0.4)), ((0.74, 0.4), (0.63, 0.3)), ((0.26, 0.6), (0.74, 0.6)),
        ((0.26, 0.6), (0.37, 0.7))],                                                          # transfer
    6: dr.ring_arc(0.5, 0.5, 0.25, 0, 360) + dr.ring_arc(0.5, 0.5, 0.06, 0, 360),          # create CD
    7: [((0.3, 0.3), (0.7, 0.7)), ((0.7, 0.3), (0.3, 0.7))],                                # delete
    8: [((0.24, 0.3), (0.42, 0.3)), ((0.42, 0.3), (0.48, 0.36)), ((0.48, 0.36), (0.76, 0.36)),
        ((0.76, 0.36), (0.76, 0.72)), ((0.76, 0.72), (0.24, 0.72)), ((0.24, 0.72), (0.24, 0.3))],  # open
    20: dr.ring_arc(0.5, 0.5, 0.2, -50, 250) + [((0.63, 0.35), (0.72, 0.2)), ((0.63, 0.35), (0.79, 0.38))],  # refresh
    21: [((0.32, 0.42), (0.5, 0.6)), ((0.5, 0.6), (0.68, 0.42))],                            # choose a set
}

# Background and glyph colours of the four pictures: normal, pressed, hover, disabled.
STATES = [((70, 72, 86), (220, 220, 220)), ((40, 42, 52), (69, 161, 218)),
          ((98, 100, 118), (255, 255, 255)), ((60, 60, 64), (110, 110, 110))]


def toolbar_layers(kind, state):
    back, ink = STATES[state]
    return [(back, rounded_square), (ink, dr.stroked(GLYPHS[kind], 0.075))]


TOOLBAR_BASES = {0: 6326, 1: 6362, 2: 6398, 3: 6434, 5: 6470, 6: 6506, 8: 6542}
MASK_PAIRS = [(6252, 6257, 7, 0), (6268, 6269, 7, 1), (6300, 6257, 7, 2), (6291, 6313, 7, 3),
              (6304, 6305, 20, 0), (6306, 6307, 21, 0)]


def draw_all(folder):
    os.makedirs(folder, exist_ok=True)

    def bmp(i, rows):
        write_bmp(os.path.join(folder, "%d.bmp" % i), rows)

    # Button: plain 6203 / 6204; bordered 6200 with 6202 (inner only) and 6201 (ring, 216).
    bmp(6203, shape_mask(0, grey(39), KEY, BLACK))
    bmp(6204, alpha_mask(0))
    bmp(6200, shape_mask(4, grey(39), KEY, ORANGE))
    bmp(6202, alpha_mask(4))
    bmp(6201, alpha_mask(4, ring=True, ring_alpha=216, border_alpha=216))
    # Colour button: plain 6215 / 6216; bordered 6212 with 6214, and 6213 with a shadow ramp.
    bmp(6215, square_shape(0, BLACK, KEY, BLACK))
    bmp(6216, square_alpha(0))
    bmp(6212, square_shape(4, BLACK, KEY, BLACK))
    bmp(6214, square_alpha(4))
    bmp(6213, square_alpha(4, shadow=True))
    # Field frames: kind 0 from 6217, kind 1 from 6225 (same roles, ids plus 8).
    for base in (6217, 6225):
        bmp(base + 0, shape_mask(4, grey(39), grey(162), ORANGE))    # normal
        bmp(base + 1, shape_mask(4, BLACK, grey(100), ORANGE))       # disabled
        bmp(base + 2, shape_mask(4, grey(39), grey(172), ORANGE))    # focused
        bmp(base + 3, alpha_mask(4, ring=True, ring_alpha=255))      # focused alpha
        bmp(base + 4, alpha_mask(4))                                 # normal / disabled alpha
        bmp(base + 5, shape_mask(0, grey(39), grey(162), BLACK))     # plain normal, focused
        bmp(base + 6, shape_mask(0, grey(39), grey(100), BLACK))     # plain disabled
        bmp(base + 7, alpha_mask(0))                                 # plain alpha
    # Button group items: style 4 and style 20 tabs.
    s4, a4 = tab_shape(grey(39), KEY, BLACK, 4)
    s20, a20 = tab_shape((90, 90, 104), KEY, BLACK, 6)
    bmp(6240, s4)
    bmp(6241, a4)
    bmp(6242, s20)
    bmp(6243, a20)
    for table in (check_pictures(), radio_pictures(), indicator_pictures()):
        for i, rows in table.items():
            bmp(i, rows)
    # The disapproval box's warning picture.
    colour, mask = split_colour_mask(dr.render(34, dr.warning_layers()))
    bmp(1227, colour)
    bmp(1228, mask)
    # Toolbar pictures with masks (34 x 34).
    for colour_id, mask_id, kind, state in MASK_PAIRS:
        colour, mask = split_colour_mask(dr.render(34, toolbar_layers(kind, state), samples=2))
        bmp(colour_id, colour)
        bmp(mask_id, mask)
    # Toolbar PNGs: four states at the nine scales.
    for kind, base in TOOLBAR_BASES.items():
        for i in range(4):
            for s, size in enumerate(dr.SCALE_SIZES):
                rows = dr.render(size, toolbar_layers(kind, i), samples=2)
                dr.write_png(os.path.join(folder, "%d.png" % (base + 9 * i + s)), size, size, rows)
