"""Writes the DICOM images of the marker tests into a folder with, for a
table of measured chains of pixel segments, the label a length marker must
show: python3 write_marker_images.py <folder>.

Output <folder>/markers.txt, one line a case:
  name file count x0 y0 x1 y1 ... <tab> label <tab> total horizontal vertical
with `count` segments of four pixel coordinates each; the total is the
length in the region's unit (cm or pixels), the extents are those of a
single non-spatial segment."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_regions import region_of, single, write  # noqa: E402

FORMATS = {0: "%0.3f px", 1: "%0.3f%%", 2: "%0.3f Db", 3: "%0.3f mm", 4: "%0.3f sec", 5: "%0.3f Hz",
           6: "%0.3f Db/s", 7: "%0.3f cm/s", 8: "%0.3f cm2", 9: "%0.3f cm2/s", 10: "%0.3f cm3",
           11: "%0.3f cm3/s", 12: "%0.3f deg"}


def unit_text(code, value):
    if code not in FORMATS:
        return ""
    return FORMATS[code] % (value * 10.0 if code == 3 else value)


def label(regions, width, height, segments):
    """The length marker's label for the chain ("****" when it cannot be
    measured) and the total, horizontal and vertical values behind it."""
    total = 0.0
    found = None
    h = v = 0.0
    for x0, y0, x1, y1 in segments:
        r = region_of(regions, width, height, [(x0, y0), (x1, y1)])
        if r is None or (found is not None and r is not found):
            return "****", 0.0, 0.0, 0.0
        found = r
        dx = abs(x1 - x0) * abs(r["delta"][0])
        dy = abs(y1 - y0) * abs(r["delta"][1])
        if r["format"] in (0, 1) and r["units"][0] == r["units"][1] and r["units"][0] in (0, 3):
            total += math.hypot(dx, dy)
        else:
            h, v = dx, dy
            if len(segments) != 1:
                return "****", 0.0, 0.0, 0.0
    ux, uy = found["units"]
    if found["format"] in (0, 1) and ux == uy and ux in (0, 3):
        return unit_text(ux, total), total, h, v
    x = unit_text(ux, h)
    y = unit_text(uy, v) if x else ""
    return ("X=%s, Y=%s" % (x, y) if x and y else "****"), total, h, v


def main():
    folder = sys.argv[1]
    images = {
        "spacing.dcm": dict(rows=64, columns=128, spacing=["0.5", "0.25"]),
        "plain.dcm": dict(rows=32, columns=48),
        "ultrasound.dcm": dict(rows=64, columns=64, regions=[
            {"format": 1, "box": [0, 0, 63, 31], "units": [3, 3], "delta": [0.02, 0.04]},
            {"format": 2, "box": [0, 32, 63, 63], "units": [4, 3], "delta": [0.01, 0.05]},
        ]),
        "percent.dcm": dict(rows=32, columns=32, regions=[
            {"format": 1, "box": [0, 0, 31, 31], "units": [1, 1], "delta": [0.5, 2.0]},
        ]),
    }
    cases = [
        ("one_segment", "spacing.dcm", [(0, 0, 30, 40)]),
        ("chain_of_three", "spacing.dcm", [(10, 10, 40, 10), (40, 10, 40, 50), (40, 50, 100, 20)]),
        ("pixels", "plain.dcm", [(2, 3, 40, 30)]),
        ("b_mode", "ultrasound.dcm", [(2, 2, 40, 20)]),
        ("m_mode", "ultrasound.dcm", [(2, 40, 50, 60)]),
        ("m_mode_two_segments", "ultrasound.dcm", [(2, 40, 50, 60), (50, 60, 60, 40)]),
        ("two_regions", "ultrasound.dcm", [(2, 10, 2, 50)]),
        ("segments_in_two_regions", "ultrasound.dcm", [(2, 2, 40, 20), (40, 20, 40, 50)]),
        ("percent", "percent.dcm", [(1, 2, 21, 12)]),
    ]
    lines = []
    for name, d in images.items():
        write(os.path.join(folder, name), d["rows"], d["columns"], d.get("spacing"), d.get("regions"))
    for case, name, segments in cases:
        d = images[name]
        w, h = d["columns"], d["rows"]
        if "spacing" in d:
            row, column = (single(v) for v in d["spacing"])
            regions = [{"format": 1, "box": [0, 0, w - 1, h - 1], "units": [3, 3],
                        "delta": [column / 10.0, row / 10.0]}]
        elif "regions" in d:
            regions = d["regions"]
        else:
            regions = [{"format": 1, "box": [0, 0, w - 1, h - 1], "units": [0, 0], "delta": [1.0, 1.0]}]
        coordinates = " ".join("%r %r %r %r" % s for s in segments)
        text, total, horizontal, vertical = label(regions, w, h, segments)
        lines.append("%s %s %d %s\t%s\t%r %r %r" % (case, name, len(segments), coordinates, text, total,
                                                    horizontal, vertical))
    with open(os.path.join(folder, "markers.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
