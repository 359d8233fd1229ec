"""Writes the DICOM images of the ratio marker tests into a folder with, for
a table of pairs of measured chains (the marker's and its reference's), the
label the marker must show: python3 write_ratio_images.py <folder>.

Output <folder>/ratios.txt, one line a case:
  name file n x0 y0 x1 y1 ... m x0 y0 x1 y1 ... <tab> label
with the marker's n segments, then the reference's m segments, in pixel
coordinates.  The label is the marker's calibrated length in percent of the
reference's ("%0.3f%"), or "****" when a chain cannot be measured in one
spatial region (cm or pixels) or the reference is 1e-4 long or shorter."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_regions import region_of, single, write  # noqa: E402


def chain(regions, width, height, segments, first_region):
    """The calibrated length of the chain and its region; None when a segment
    is not spatial or lies in another region than `first_region` (when
    given) or than the chain's first segment."""
    total = 0.0
    for x0, y0, x1, y1 in segments:
        r = region_of(regions, width, height, [(x0, y0), (x1, y1)])
        if r is None:
            return None
        if not (r["format"] in (0, 1) and r["units"][0] == r["units"][1] and r["units"][0] in (0, 3)):
            return None
        if first_region is None:
            first_region = r
        elif r is not first_region:
            return None
        total += math.hypot(abs(x1 - x0) * abs(r["delta"][0]), abs(y1 - y0) * abs(r["delta"][1]))
    return total, first_region


def label(regions, width, height, own, reference):
    measured = chain(regions, width, height, own, None)
    if measured is None:
        return "****"
    own_total, region = measured
    base = chain(regions, width, height, reference, region)
    if base is None or abs(base[0]) <= 1e-4:
        return "****"
    return "%0.3f%%" % (own_total / base[0] * 100.0)


def main():
    folder = sys.argv[1]
    images = {
        "ratio_spacing.dcm": dict(rows=64, columns=128, spacing=["0.5", "0.25"]),
        "ratio_plain.dcm": dict(rows=32, columns=48),
        "ratio_regions.dcm": dict(rows=64, columns=64, regions=[
            {"format": 1, "box": [0, 0, 63, 31], "units": [3, 3], "delta": [0.02, 0.04]},
            {"format": 1, "box": [0, 32, 63, 63], "units": [3, 3], "delta": [0.05, 0.01]},
        ]),
        "ratio_doppler.dcm": dict(rows=64, columns=64, regions=[
            {"format": 2, "box": [0, 0, 63, 63], "units": [4, 7], "delta": [0.01, 0.5]},
        ]),
    }
    cases = [
        # 40 pixels across against 40 down: equal in pixels, not calibrated.
        ("across_against_down", "ratio_spacing.dcm", [(10, 10, 50, 10)], [(10, 10, 10, 50)]),
        ("down_against_across", "ratio_spacing.dcm", [(10, 10, 10, 50)], [(10, 10, 50, 10)]),
        ("slanted_chain", "ratio_spacing.dcm", [(5, 5, 35, 45), (35, 45, 90, 20)], [(0, 60, 120, 3)]),
        ("reference_too_short", "ratio_spacing.dcm", [(10, 10, 50, 10)], [(20, 20, 20, 20)]),
        ("pixels", "ratio_plain.dcm", [(2, 3, 40, 30)], [(0, 0, 7, 0), (7, 0, 7, 9)]),
        ("same_region", "ratio_regions.dcm", [(2, 2, 40, 20)], [(5, 25, 60, 3)]),
        ("reference_in_another_region", "ratio_regions.dcm", [(2, 2, 40, 20)], [(2, 40, 50, 60)]),
        ("chain_across_regions", "ratio_regions.dcm", [(2, 2, 40, 20), (40, 20, 40, 50)], [(5, 25, 60, 3)]),
        ("not_spatial", "ratio_doppler.dcm", [(2, 2, 40, 20)], [(5, 25, 60, 3)]),
    ]
    for name, d in images.items():
        write(os.path.join(folder, name), d["rows"], d["columns"], d.get("spacing"), d.get("regions"))
    lines = []
    for case, name, own, reference in cases:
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
        coordinates = " ".join(
            [str(len(own))] + ["%r %r %r %r" % s for s in own] +
            [str(len(reference))] + ["%r %r %r %r" % s for s in reference])
        lines.append("%s %s %s\t%s" % (case, name, coordinates, label(regions, w, h, own, reference)))
    with open(os.path.join(folder, "ratios.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
