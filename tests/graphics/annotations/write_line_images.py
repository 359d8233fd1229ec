"""Writes the images of the line and polyline export tests into a folder
and the entries each drawing must export: python3 write_line_images.py <folder>.

Output <folder>/exports.txt, one line a drawing, fields separated by "|":
  file|kind|pixel points "x,y x,y ..."|unit|coordinate texts ";"-separated
The texts are "{%lf, %lf}" of the pixel positions times the region's deltas
in centimetres (1 without calibration)."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_regions import single, write  # noqa: E402


def main():
    folder = sys.argv[1]
    images = {
        "half_mm.dcm": dict(rows=64, columns=128, spacing=["0.5", "0.5"]),
        "spacing.dcm": dict(rows=64, columns=128, spacing=["0.5", "0.25"]),
        "plain.dcm": dict(rows=32, columns=48),
    }
    drawings = [
        ("half_mm.dcm", "line", [(10, 20), (110, 20)]),
        ("spacing.dcm", "line", [(12, 3), (100, 60)]),
        ("plain.dcm", "line", [(10, 20), (40, 20)]),
        ("half_mm.dcm", "polyline", [(10, 10), (50, 10), (50, 60), (100, 40)]),
        ("plain.dcm", "polyline", [(4, 4), (40, 4), (40, 30)]),
    ]
    lines = []
    for name, d in images.items():
        write(os.path.join(folder, name), d["rows"], d["columns"], d.get("spacing"))
    for name, kind, points in drawings:
        d = images[name]
        if "spacing" in d:
            row, column = (single(v) for v in d["spacing"])
            sx, sy, unit = column / 10.0, row / 10.0, "Centimeters"
        else:
            sx, sy, unit = 1.0, 1.0, "Points"
        texts = ["{%f, %f}" % (x * sx, y * sy) for x, y in points]
        lines.append("|".join([name, kind, " ".join("%r,%r" % p for p in points), unit, ";".join(texts)]))
    with open(os.path.join(folder, "exports.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
