"""Writes the DICOM images of the region statistics tests into a folder and,
for a table of regions on them, the statistics a surface must give:
python3 write_surface_images.py <folder>.

The regions are laid as the tests' region kinds lay them: a polygon's
vertices and an ellipse's centre are pixel positions turned into image
coordinates (x / W - 0.5, (H - y) / H - 0.5) and back; the mask follows the
rule of docs/mask-rule.md on the bounding box, here applied pixel by pixel
with integers.  Sums are Python integers.

Output <folder>/surfaces.txt, one line a case:
  name file frame kind n p1 .. pn min_on min max_on max
      valid count min max mean sd total sum_of_squares area unit
kind "polygon" (p: x0 y0 x1 y1 ... pixel positions) or "ellipse" (p: centre
x, y in pixels, half axes a, b in pixels, cos and sin of the turn); valid -1
means no statistics at all."""

import math
import os
import struct
import sys

from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_regions import single  # noqa: E402

NONE = 0xFFFFFF


def value_of(name, c, r, f):
    if name == "u8":
        return (3 * c + 7 * r) % 256
    if name == "hundred":
        return 100
    if name == "s16":
        return (c * 37 + r * 101) % 4000 - 1500
    if name == "neg":
        return (c * 13 + r * 29) % 3000
    if name == "u32":
        return (c * 100003 + r * 7919 + 12345) * 40503 % 4294967296
    if name == "big":
        return 3999999999  # double sums of its squares cancel badly
    if name == "frames":
        return (c + 2 * r + 50 * f) % 256
    return (c + r) % 256


IMAGES = {
    # name: columns, rows, frames, bits, signed, slope, intercept, spacing, photometric
    "u8": (64, 64, 1, 8, 0, None, None, None, "MONOCHROME2"),
    "hundred": (32, 32, 1, 8, 0, "2", "-5", None, "MONOCHROME2"),
    "quarter": (64, 64, 1, 8, 0, None, None, ["0.5", "0.5"], "MONOCHROME2"),
    "s16": (64, 32, 1, 16, 1, "2", "-1024", ["0.5", "0.25"], "MONOCHROME2"),
    "neg": (32, 64, 1, 16, 0, "-1", "100", None, "MONOCHROME2"),
    "u32": (32, 32, 1, 32, 0, None, None, None, "MONOCHROME2"),
    "frames": (32, 32, 3, 8, 0, None, None, None, "MONOCHROME2"),
    "rgb": (32, 32, 1, 8, 0, None, None, None, "RGB"),
    "palette": (32, 32, 1, 8, 0, None, None, None, "PALETTE COLOR"),
    "flat": (32, 32, 1, 8, 0, "0", "7", None, "MONOCHROME2"),
    "big": (32, 32, 1, 32, 0, None, None, None, "MONOCHROME2"),
}


def write(folder, name):
    columns, rows, frames, bits, signed, slope, intercept, spacing, photometric = IMAGES[name]
    path = os.path.join(folder, name + ".dcm")
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "CT" if slope is not None else "OT"
    ds.PatientID = "P1"
    ds.StudyInstanceUID = "1.2.3"
    ds.SeriesInstanceUID = "1.2.3." + str(len(name))
    ds.Rows = rows
    ds.Columns = columns
    ds.PhotometricInterpretation = photometric
    ds.BitsAllocated = bits
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = signed
    if frames > 1:
        ds.NumberOfFrames = frames
    if spacing is not None:
        ds.PixelSpacing = spacing
    if slope is not None:
        ds.RescaleSlope = slope
        ds.RescaleIntercept = intercept
    data = bytearray()
    if photometric == "RGB":
        ds.SamplesPerPixel = 3
        ds.PlanarConfiguration = 0
        for r in range(rows):
            for c in range(columns):
                data += bytes([c * 8 % 256, r * 8 % 256, 77])
    else:
        ds.SamplesPerPixel = 1
        code = {8: ("b" if signed else "B"), 16: ("h" if signed else "H"), 32: ("i" if signed else "I")}[bits]
        for f in range(frames):
            for r in range(rows):
                for c in range(columns):
                    data += struct.pack("<" + code, value_of(name, c, r, f))
    if photometric == "PALETTE COLOR":
        for colour in ("Red", "Green", "Blue"):
            setattr(ds, colour + "PaletteColorLookupTableDescriptor", [256, 0, 16])
            setattr(ds, colour + "PaletteColorLookupTableData", struct.pack("<256H", *[i * 257 for i in range(256)]))
    ds.PixelData = bytes(data)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


def to_image(px, py, w, h):
    return px / w - 0.5, (h - py) / h - 0.5


def to_pixel(x, y, w, h):
    return (x + 0.5) * w, h - (y + 0.5) * h


def pixel_index(v, size):
    return size - 1 if v == 0.5 else math.floor((v + 0.5) * size)


def box_of(xs, ys, w, h):
    x_min, x_max, y_min, y_max = min(xs), max(xs), min(ys), max(ys)
    outside = x_min > 0.5 or x_max < -0.5 or y_min > 0.5 or y_max < -0.5

    def clamp(v):
        return min(max(v, -0.5), 0.5)

    c0, c1 = pixel_index(clamp(x_min), w), pixel_index(clamp(x_max), w)
    b0, b1 = pixel_index(clamp(y_min), h), pixel_index(clamp(y_max), h)
    return outside, c0, c1, b0, b1


def floor_div(n, d):
    return n // d


def polygon_mask(vertices, bw, bh):
    """Pixels (local column, row) of a box bw x bh set by the polygon rule."""
    v = [(math.trunc(x), math.trunc(y)) for x, y in vertices]
    out = set()
    n = len(v)
    for r in range(bh):
        for c in range(bw):
            px, py = 2 * c + 1, 2 * r + 1
            inside = on = False
            for i in range(n):
                ax, ay = 2 * v[i][0], 2 * v[i][1]
                bx, by = 2 * v[i - 1][0], 2 * v[i - 1][1]
                cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax)
                if cross == 0 and min(ax, bx) <= px <= max(ax, bx) and min(ay, by) <= py <= max(ay, by):
                    on = True
                if (ay > py) != (by > py):
                    lhs = (px - ax) * (by - ay)
                    rhs = (py - ay) * (bx - ax)
                    if (lhs < rhs) if by - ay > 0 else (lhs > rhs):
                        inside = not inside
            if inside or on:
                out.add((c, r))
    for i in range(n):
        a, b = v[i], v[(i + 1) % n]
        along_x = abs(b[0] - a[0]) >= abs(b[1] - a[1])
        if not along_x:
            a, b = (a[1], a[0]), (b[1], b[0])
        if a[0] > b[0]:
            a, b = b, a
        dx, dy = b[0] - a[0], b[1] - a[1]
        for s in range(a[0], b[0] + 1):
            t = a[1] if dx == 0 else floor_div(2 * a[1] * dx + 2 * (s - a[0]) * dy + dx, 2 * dx)
            x, y = (s, t) if along_x else (t, s)
            if 0 <= x < bw and 0 <= y < bh:
                out.add((x, y))
    return out


def ellipse_mask(x, y, width, height, m11, m12, m21, m22, bw, bh):
    rx, ry = width / 2, height / 2
    out = set()
    for r in range(bh):
        for c in range(bw):
            dx, dy = (c + 0.5) - x, (r + 0.5) - y
            wx = dx * m11 + dy * m21
            wy = dx * m12 + dy * m22
            if (wx * wx) / (rx * rx) + (wy * wy) / (ry * ry) <= 1.0 + 1e-12:
                out.add((c, r))
    return out


def region(name):
    columns, rows, _, _, _, _, _, spacing, _ = IMAGES[name]
    if spacing is None:
        return 1.0, 1.0, 0
    row, column = (single(s) for s in spacing)
    return column / 10.0, row / 10.0, 3


def statistics(name, frame, kind, params, thresholds):
    w, h, frames, bits, signed, slope, intercept, spacing, photometric = IMAGES[name]
    if photometric != "MONOCHROME2":
        return "0 0 0 0 0 0 0 0 0 0"
    if slope == "0":
        return "-1 0 0 0 0 0 0 0 0 0"
    s = float(slope) if slope is not None else 1.0
    i = float(intercept) if intercept is not None else 0.0
    if kind == "polygon":
        image = [to_image(params[k], params[k + 1], w, h) for k in range(0, len(params), 2)]
        xs = [p[0] for p in image]
        ys = [p[1] for p in image]
    else:
        cx, cy, a, b, cos, sin = params
        centre = to_image(cx, cy, w, h)
        back = to_pixel(centre[0], centre[1], w, h)
        corners = []
        for u, v in ((-a, -b), (a, -b), (a, b), (-a, b)):
            corners.append(to_image(back[0] + u * cos - v * sin, back[1] + u * sin + v * cos, w, h))
        xs = [p[0] for p in corners]
        ys = [p[1] for p in corners]
    outside, c0, c1, b0, b1 = box_of(xs, ys, w, h)
    counted = []
    if not outside and c0 < w and c1 >= 0 and b0 < h and b1 >= 0:
        top = h - b1 - 1
        bw, bh = c1 - c0 + 1, b1 - b0 + 1
        if kind == "polygon":
            local = []
            for x, y in image:
                px, py = to_pixel(x, y, w, h)
                local.append((px - c0, py - top))
            mask = polygon_mask(local, bw, bh)
        else:
            px, py = to_pixel(centre[0], centre[1], w, h)
            mask = ellipse_mask(px - c0, py - top, 2 * a, 2 * b, cos, -sin, sin, cos, bw, bh)
        min_on, min_v, max_on, max_v = thresholds
        for c, r in sorted(mask):
            v = value_of(name, c0 + c, top + r, frame)
            rescaled = v * s + i
            if (min_on and rescaled < min_v) or (max_on and rescaled > max_v):
                continue
            counted.append(v)
    n = len(counted)
    if n == 0:
        return "1 0 %r %r %r 0.0 0.0 0.0 0.0 %d" % (i, i, i, NONE)
    total = sum(counted)
    squares = sum(v * v for v in counted)
    variance = (n * squares - total * total) / (n * n)
    dx, dy, unit = region(name)
    return "1 %d %r %r %r %r %r %r %r %d" % (
        n, min(counted) * s + i, max(counted) * s + i, (total / n) * s + i, math.sqrt(variance) * abs(s),
        float(n) * i + float(total) * s, float(squares), abs(dx) * abs(dy) * n, 8 if unit == 3 else 0)


def rotated_square(cx, cy, half, degrees):
    t = math.radians(degrees)
    out = []
    for u, v in ((-half, -half), (half, -half), (half, half), (-half, half)):
        out += [cx + u * math.cos(t) - v * math.sin(t), cy + u * math.sin(t) + v * math.cos(t)]
    return out


def turn(degrees):
    t = math.radians(degrees)
    return math.cos(t), math.sin(t)


OFF = (0, 0.0, 0, 0.0)

CASES = [
    # name, file, frame, kind, params, thresholds (min on, min, max on, max)
    ("rectangle", "u8", 0, "polygon", [10, 12, 30, 12, 30, 25, 10, 25], OFF),
    ("rectangle reversed", "u8", 0, "polygon", [10, 25, 30, 25, 30, 12, 10, 12], OFF),
    ("fractional rectangle", "u8", 0, "polygon", [10.75, 12.5, 30.25, 12.5, 30.25, 25.5, 10.75, 25.5], OFF),
    ("L polygon", "u8", 0, "polygon", [4, 4, 40, 4, 40, 14, 14, 14, 14, 50, 4, 50], OFF),
    ("triangle 45", "u8", 0, "polygon", [8, 8, 48, 8, 8, 48], OFF),
    ("turned square", "u8", 0, "polygon", rotated_square(32.5, 30.25, 14, 30), OFF),
    ("over the edges", "u8", 0, "polygon", [-10, -6, 70, -6, 70, 80, -10, 80], OFF),
    ("right of the image", "u8", 0, "polygon", [70, 10, 90, 10, 90, 20, 70, 20], OFF),
    ("hundred", "hundred", 0, "polygon", [5, 5, 14, 5, 14, 15, 5, 15], OFF),
    ("quarter 400", "quarter", 0, "polygon", [20, 20, 39, 20, 39, 40, 20, 40], OFF),
    ("quarter ellipse", "quarter", 0, "ellipse", [32.0, 32.0, 12.5, 7.25, 1.0, 0.0], OFF),
    ("turned ellipse", "quarter", 0, "ellipse", [30.5, 33.25, 15.0, 6.5] + list(turn(30)), OFF),
    ("small ellipse", "u8", 0, "ellipse", [20.0, 20.0, 3.0, 2.0, 1.0, 0.0], OFF),
    ("signed", "s16", 0, "polygon", [3, 2, 60, 2, 60, 29, 3, 29], OFF),
    ("signed ellipse", "s16", 0, "ellipse", [31.0, 16.0, 20.0, 9.0] + list(turn(-20)), OFF),
    ("signed minimum 0", "s16", 0, "polygon", [3, 2, 60, 2, 60, 29, 3, 29], (1, 0.0, 0, 0.0)),
    ("signed both", "s16", 0, "polygon", [3, 2, 60, 2, 60, 29, 3, 29], (1, -1000.0, 1, 2500.5)),
    ("negative slope", "neg", 0, "polygon", [2, 3, 28, 3, 28, 60, 2, 60], OFF),
    ("negative slope thresholds", "neg", 0, "polygon", [2, 3, 28, 3, 28, 60, 2, 60], (1, -2000.0, 1, -500.0)),
    ("32-bit", "u32", 0, "polygon", [1, 1, 30, 1, 30, 30, 1, 30], OFF),
    ("32-bit maximum", "u32", 0, "polygon", [1, 1, 30, 1, 30, 30, 1, 30], (0, 0.0, 1, 3e9)),
    ("frame 0", "frames", 0, "polygon", [4, 4, 20, 4, 20, 20], OFF),
    ("frame 2", "frames", 2, "polygon", [4, 4, 20, 4, 20, 20], OFF),
    ("rgb", "rgb", 0, "polygon", [4, 4, 20, 4, 20, 20], OFF),
    ("palette", "palette", 0, "polygon", [4, 4, 20, 4, 20, 20], OFF),
    ("slope 0", "flat", 0, "polygon", [4, 4, 20, 4, 20, 20], OFF),
    ("constant 32-bit", "big", 0, "ellipse", [16.0, 16.0, 13.0, 11.0] + list(turn(10)), OFF),
]


def main():
    folder = sys.argv[1]
    for name in IMAGES:
        write(folder, name)
    lines = []
    for label, name, frame, kind, params, thresholds in CASES:
        expected = statistics(name, frame, kind, params, thresholds)
        lines.append("%s\t%s %d %s %d %s %d %r %d %r %s" % (
            label, name, frame, kind, len(params), " ".join(repr(float(p)) for p in params),
            thresholds[0], float(thresholds[1]), thresholds[2], float(thresholds[3]), expected))
    with open(os.path.join(folder, "surfaces.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
