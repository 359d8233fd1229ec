#!/usr/bin/env python3
"""Draws the program's own image resources as PNG files (RGBA, straight alpha).

Run from anywhere; writes next to this script's parent folder:
  images/warning_<size>.png   warning icon at the nine display scales
  images/folder_<size>.png, images/eject_<size>.png   the folder source's node and eject images
  icons/vemi_256.png          application icon
  images/indicator_<id>_<size>.png  the source bar's indicators (session, import,
                              export, transfer, node-defined, session alternate) at
                              the nine display scales
  images/about_logo_1329.png  the About window's logo (96 x 96, the icon's motif)
  images/layout_button_1244.bmp .. 1247  a layout cell strip's close and maximize buttons (15 x 15, 24-bit; odd ids pressed)
  images/history_menu_button_<id>.bmp  the history bar's patient menu button at the
                              nine display scales (16 to 48 pixels, 24-bit): 1248 at
                              scale 1, 1412 .. 1419 at 1.25 .. 3
  cursors/cross.png           cross-hair cursor (hot spot 15, 15)
  cursors/<name>.png          the other shared cursors (32 x 32; hot spots in
                              resources/CMakeLists.txt)
  theme/<id>.bmp              the dark theme's masks and mask-paired pictures
                              (24-bit; see theme_artwork.py)
  theme/<id>.png              the database toolbar pictures at the nine scales
  images/tool_<id>.png        the container tools' icons (draw_tool_icons.py)
The files are committed; the build only embeds them.  Shapes are described in
a unit square and rasterised with 4 x 4 supersampling.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SCALE_SIZES = [34, 43, 51, 60, 68, 77, 85, 94, 102]  # 34 px at scales 1, 1.25 ... 3


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def inside_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def render(size, layers, samples=4):
    """layers: list of (colour (r, g, b), predicate(x, y) on the unit square), painted in order."""
    return render_rect(size, size, layers, samples)


def render_rect(width, height, layers, samples=4):
    """render over a width x height picture; x and y run from 0 to 1 across it."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            # Composite the layers per sample (straight alpha "over"), then average.
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied sums
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / width
                    y = (py + (sy + 0.5) / samples) / height
                    colour = None
                    for c, test in layers:
                        if test(x, y):
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = samples * samples
            a = acc[3] / n
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a * 255)))
        rows.append(row)
    return rows


def warning_layers():
    outer = [(0.5, 0.06), (0.97, 0.92), (0.03, 0.92)]
    inner = [(0.5, 0.14), (0.895, 0.87), (0.105, 0.87)]
    bar = [(0.455, 0.33), (0.545, 0.33), (0.53, 0.64), (0.47, 0.64)]
    return [
        ((120, 78, 0), lambda x, y: inside_polygon(x, y, outer)),
        ((255, 196, 0), lambda x, y: inside_polygon(x, y, inner)),
        ((20, 20, 20), lambda x, y: inside_polygon(x, y, bar)),
        ((20, 20, 20), lambda x, y: (x - 0.5) ** 2 + (y - 0.75) ** 2 < 0.055 ** 2),
    ]


def icon_layers():
    def rounded_square(x, y, r=0.18, m=0.03):
        cx = min(max(x, m + r), 1 - m - r)
        cy = min(max(y, m + r), 1 - m - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and m <= x <= 1 - m and m <= y <= 1 - m

    def ring(x, y):
        d = math.hypot(x - 0.5, y - 0.5)
        return 0.24 <= d <= 0.32

    def cross(x, y):
        return (abs(x - 0.5) < 0.025 and 0.12 < y < 0.88) or (abs(y - 0.5) < 0.025 and 0.12 < x < 0.88)

    return [
        ((36, 52, 78), rounded_square),
        ((235, 240, 245), ring),
        ((120, 190, 255), cross),
    ]


def about_logo():
    write_png(os.path.join(ROOT, "images", "about_logo_1329.png"), 96, 96, render(96, icon_layers()))


def folder_layers():
    """A grey open folder: the back with its tab, then the front flap leaning forward."""
    back = [(0.06, 0.2), (0.38, 0.2), (0.45, 0.28), (0.9, 0.28), (0.9, 0.82), (0.06, 0.82)]
    front = [(0.18, 0.42), (0.98, 0.42), (0.86, 0.82), (0.06, 0.82)]
    return [
        ((96, 96, 96), lambda x, y: inside_polygon(x, y, back)),
        ((168, 168, 168), lambda x, y: inside_polygon(x, y, front)),
    ]


def eject_layers():
    """A grey eject symbol: a triangle above a bar."""
    triangle = [(0.5, 0.14), (0.9, 0.58), (0.1, 0.58)]
    return [
        ((170, 170, 170), lambda x, y: inside_polygon(x, y, triangle)),
        ((170, 170, 170), lambda x, y: 0.1 <= x <= 0.9 and 0.68 <= y <= 0.82),
    ]


SOURCE_ICON_SIZES = (16, 20, 24, 28, 32, 36, 40, 44, 48)


def source_icons():
    for s in SOURCE_ICON_SIZES:
        write_png(os.path.join(ROOT, "images", "folder_%d.png" % s), s, s, render(s, folder_layers()))
        write_png(os.path.join(ROOT, "images", "eject_%d.png" % s), s, s, render(s, eject_layers()))


INDICATOR_IDS = (8154, 8163, 8172, 8181, 8190, 5695)


def indicator_layers(base_id):
    """Small marks drawn after a source's name while something runs on it."""
    disc = lambda x, y: (x - 0.5) ** 2 + (y - 0.5) ** 2 < 0.36 ** 2
    if base_id == 8154:  # a session is open: a green plug
        return [((60, 170, 80), disc), ((235, 240, 235), lambda x, y: 0.36 <= x <= 0.64 and 0.42 <= y <= 0.58)]
    if base_id == 5695:  # the session may be closed: the eject mark on grey
        tri = [(0.5, 0.24), (0.74, 0.52), (0.26, 0.52)]
        return [((110, 110, 110), disc), ((240, 240, 240), lambda x, y: inside_polygon(x, y, tri)),
                ((240, 240, 240), lambda x, y: 0.26 <= x <= 0.74 and 0.6 <= y <= 0.7)]
    if base_id == 8163:  # import: an arrow down
        arrow = [(0.42, 0.2), (0.58, 0.2), (0.58, 0.5), (0.74, 0.5), (0.5, 0.8), (0.26, 0.5), (0.42, 0.5)]
        return [((40, 110, 200), disc), ((245, 245, 245), lambda x, y: inside_polygon(x, y, arrow))]
    if base_id == 8172:  # export: an arrow up
        arrow = [(0.42, 0.8), (0.58, 0.8), (0.58, 0.5), (0.74, 0.5), (0.5, 0.2), (0.26, 0.5), (0.42, 0.5)]
        return [((220, 140, 30), disc), ((245, 245, 245), lambda x, y: inside_polygon(x, y, arrow))]
    if base_id == 8181:  # transfer: an arrow to the right
        arrow = [(0.2, 0.42), (0.5, 0.42), (0.5, 0.26), (0.8, 0.5), (0.5, 0.74), (0.5, 0.58), (0.2, 0.58)]
        return [((150, 80, 200), disc), ((245, 245, 245), lambda x, y: inside_polygon(x, y, arrow))]
    diamond = [(0.5, 0.12), (0.88, 0.5), (0.5, 0.88), (0.12, 0.5)]
    return [((200, 200, 200), lambda x, y: inside_polygon(x, y, diamond))]


def indicator_icons():
    for base_id in INDICATOR_IDS:
        for s in SOURCE_ICON_SIZES:
            write_png(os.path.join(ROOT, "images", "indicator_%d_%d.png" % (base_id, s)), s, s,
                      render(s, indicator_layers(base_id)))


def cross_cursor():
    size, hot = 32, 15
    rows = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def put(x, y, c):
        rows[y][x] = c

    black, white = (0, 0, 0, 255), (255, 255, 255, 255)
    # Black outline first, white lines over it; the centre stays open.
    for d in range(3, 15):
        for sign in (-1, 1):
            for off in (-1, 1):
                put(hot + sign * d, hot + off, black)
                put(hot + off, hot + sign * d, black)
    for sign in (-1, 1):
        put(hot + sign * 15, hot, black) if 0 <= hot + sign * 15 < size else None
        put(hot, hot + sign * 15, black) if 0 <= hot + sign * 15 < size else None
        put(hot + sign * 2, hot, black)
        put(hot, hot + sign * 2, black)
    for d in range(3, 15):
        for sign in (-1, 1):
            put(hot + sign * d, hot, white)
            put(hot, hot + sign * d, white)
    put(hot, hot, white)
    return size, rows


def seg_dist(x, y, a, b):
    """Distance from (x, y) to the segment a-b (unit-square coordinates)."""
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def stroked(segments, width):
    """Predicate: within width / 2 of any segment."""
    return lambda x, y: any(seg_dist(x, y, a, b) <= width / 2 for a, b in segments)


def ring_arc(cx, cy, r, start, end, steps=24):
    """Segments approximating an arc (angles in degrees, y down)."""
    pts = [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
            cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]
    return list(zip(pts, pts[1:]))


def outlined(segments, width=0.07, border=0.06):
    """A white stroke with a black outline, as the system cursors are drawn."""
    return [((0, 0, 0), stroked(segments, width + border)), ((255, 255, 255), stroked(segments, width))]


def box(x0, y0, x1, y1):
    return [((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))]


C = 15.5 / 32  # the centre pixel (15, 15)

CURSORS = {
    # A small ring around the hot spot.
    "point": lambda: outlined(ring_arc(C, C, 0.09, 0, 360), 0.05, 0.05),
    # Window level: a disc, dark on the left and light on the right.
    "lut": lambda: [
        ((0, 0, 0), lambda x, y: math.hypot(x - C, y - C) <= 0.33),
        ((255, 255, 255), lambda x, y: math.hypot(x - C, y - C) <= 0.29 and x >= C),
        ((60, 60, 60), lambda x, y: math.hypot(x - C, y - C) <= 0.29 and x < C),
    ],
    # Rotation: three quarters of a circle ending in an arrow head.
    "rotate": lambda: outlined(ring_arc(C, C, 0.3, 30, 300)
                               + [((C + 0.3, C - 0.05), (C + 0.43, C + 0.06)),
                                  ((C + 0.3, C - 0.05), (C + 0.17, C + 0.06))]),
    # Zoom: a lens with a handle.
    "zoom": lambda: outlined(ring_arc(0.38, 0.38, 0.22, 0, 360) + [((0.54, 0.54), (0.88, 0.88))], 0.08),
    # Vertical slider: a two-headed vertical arrow across a bar.
    "vslider": lambda: outlined([((C, 0.12), (C, 0.88)), ((C, 0.12), (C - 0.12, 0.26)), ((C, 0.12), (C + 0.12, 0.26)),
                                 ((C, 0.88), (C - 0.12, 0.74)), ((C, 0.88), (C + 0.12, 0.74)),
                                 ((C - 0.25, C), (C + 0.25, C))]),
    # Tree: a box with a minus (collapse) or a plus (expand).
    "tree_collapse": lambda: outlined(box(0.2, 0.2, 0.8, 0.8) + [((0.33, 0.5), (0.67, 0.5))]),
    "tree_expand": lambda: outlined(box(0.2, 0.2, 0.8, 0.8) + [((0.33, 0.5), (0.67, 0.5)),
                                                             ((0.5, 0.33), (0.5, 0.67))]),
    # Over a tree item: an arrow with a small box at its tail.
    "tree_item_over": lambda: [
        ((0, 0, 0), lambda x, y: inside_polygon(x, y, [(0.02, 0.02), (0.02, 0.62), (0.18, 0.48), (0.3, 0.72),
                                                        (0.38, 0.68), (0.27, 0.45), (0.48, 0.45)])),
        ((255, 255, 255), lambda x, y: inside_polygon(x, y, [(0.06, 0.1), (0.06, 0.52), (0.18, 0.41), (0.31, 0.64),
                                                              (0.34, 0.62), (0.22, 0.4), (0.39, 0.4)])),
    ] + outlined(box(0.55, 0.6, 0.9, 0.9), 0.05, 0.05),
}


def layout_toolbar_buttons():
    """The close ("X") and maximize (a window frame) buttons of a layout cell's
    toolbar strip: 15 x 15, 24-bit; the odd id is the pressed picture."""
    import theme_artwork
    size = 15

    def close(x, y):
        return abs(x - y) <= 0.6 or abs(x + y - 14) <= 0.6

    def frame(x, y):
        inside = 3 <= x <= 11 and 3 <= y <= 11
        edge = x in (3, 11) or y in (3, 4, 11)
        return inside and edge

    for base_id, shape in ((1244, close), (1246, frame)):
        for pressed in (0, 1):
            back = (96, 96, 96) if pressed else (40, 40, 40)
            ink = (255, 255, 255) if pressed else (200, 200, 200)
            rows = [[ink if (3 <= x <= 11 and 3 <= y <= 11 and shape(x, y)) else back for x in range(size)]
                    for y in range(size)]
            theme_artwork.write_bmp(os.path.join(ROOT, "images", "layout_button_%d.bmp" % (base_id + pressed)), rows)


def history_bar_menu_buttons():
    """The history bar's patient menu button: a light arrow pointing down
    over three list lines, on the header's black; 16 x scale pixels square,
    24-bit."""
    import theme_artwork
    arrow = [(0.2, 0.2), (0.8, 0.2), (0.5, 0.5)]
    lines = [((0.2, y), (0.8, y)) for y in (0.64, 0.76, 0.88)]
    layers = [((200, 200, 200), lambda x, y: inside_polygon(x, y, arrow)),
              ((200, 200, 200), stroked(lines, 0.07))]
    for index, size in enumerate(range(16, 49, 4)):
        picture_id = 1248 if index == 0 else 1411 + index
        rows = [[tuple(round(c * a / 255) for c in (r, g, b)) for r, g, b, a in row]
                for row in render(size, layers)]
        theme_artwork.write_bmp(os.path.join(ROOT, "images", "history_menu_button_%d.bmp" % picture_id), rows)


def main():
    source_icons()
    indicator_icons()
    for s in SCALE_SIZES:
        write_png(os.path.join(ROOT, "images", "warning_%d.png" % s), s, s, render(s, warning_layers()))
    write_png(os.path.join(ROOT, "icons", "vemi_256.png"), 256, 256, render(256, icon_layers(), samples=2))
    about_logo()
    layout_toolbar_buttons()
    history_bar_menu_buttons()
    size, rows = cross_cursor()
    write_png(os.path.join(ROOT, "cursors", "cross.png"), size, size, rows)
    for name, layers in CURSORS.items():
        write_png(os.path.join(ROOT, "cursors", name + ".png"), 32, 32, render(32, layers()))
    # "NONE": nothing is drawn.
    write_png(os.path.join(ROOT, "cursors", "none.png"), 32, 32, [[(0, 0, 0, 0)] * 32 for _ in range(32)])
    import theme_artwork
    theme_artwork.draw_all(os.path.join(ROOT, "theme"))
    import draw_viewer_toolbar_icons; draw_viewer_toolbar_icons.main()  # noqa: E702
    import draw_tool_icons
    draw_tool_icons.main()
    import draw_viewer_widget_icons; draw_viewer_widget_icons.main()  # noqa: E702


if __name__ == "__main__":
    import sys
    if sys.argv[1:] == ["indicators"]:
        indicator_icons()
    elif sys.argv[1:] == ["history"]:
        history_bar_menu_buttons()
    else:
        main()
