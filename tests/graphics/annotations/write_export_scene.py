"""The scripted scene of the information box's export test.

  python3 write_export_scene.py write <folder>
      writes <folder>/scene.dcm: 128 x 64 pixels of 0.5 mm, 8-bit values
      (column + row) % 256, no rescale;
  python3 write_export_scene.py check <file.xml>
      reads an exported document with xml.etree and checks it against the
      scene below, computed here: prints one line per difference, "ok" when
      there is none.

The scene, in the order the export lists it (pixel positions):
  m1          a line (10, 20) - (110, 20) on the defaults;
  (no name)   a length marker under m1 measuring its one element;
  a<&>bc      a line (20, 40) - (60, 10), own colour red, own width 3 (the
              test names it with a control character, which is dropped);
  angle       an angle (20, 60), (40, 44), (64, 58);
  triangle    a polygon (70, 10), (110, 14), (84, 40) with its statistics
              over the mask of docs/mask-rule.md (write_surface_images.py);
  band        a polygon (4, 48), (30, 48), (30, 62), (4, 62) counting only
              the values from 60 to 80: its area is that of the pixels
              counted."""

import math
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import write_surface_images as surfaces  # noqa: E402
from write_regions import single  # noqa: E402

IMAGE = "scene"
surfaces.IMAGES[IMAGE] = (128, 64, 1, 8, 0, None, None, ["0.5", "0.5"], "MONOCHROME2")
# Centimetres per pixel, as the reader keeps the spacing.
SX = single("0.5") / 10.0
SY = single("0.5") / 10.0

M1 = [(10, 20), (110, 20)]
SECOND = [(20, 40), (60, 10)]
ANGLE = [(20, 60), (40, 44), (64, 58)]
TRIANGLE = [(70, 10), (110, 14), (84, 40)]
BAND = [(4, 48), (30, 48), (30, 62), (4, 62)]
BAND_THRESHOLDS = (1, 60.0, 1, 80.0)


def point(p):
    return "{%f, %f}" % (p[0] * SX, p[1] * SY)


def points(name_unit, pixels):
    return {"Unit": name_unit, "Coordinates": [point(p) for p in pixels]}


def common(name, type_id, colour=None, width=None):
    d = {"Name": ("string", name), "Type ID": ("string", type_id)}
    d["Default Color"] = ("integer", "0" if colour else "1")
    if colour:
        d["Line Color"] = ("string", "%d, %d, %d" % colour)
    d["Default Line Width"] = ("integer", "0" if width else "1")
    if width:
        d["Line Width"] = ("string", "%f" % width)
    return d


def polygon_surface(vertices, thresholds):
    """The "Surface" entries: the centre is the mean of the vertices; the
    area the outline's (shoelace) without thresholds, else the counted
    pixels'."""
    flat = [float(v) for p in vertices for v in p]
    fields = surfaces.statistics(IMAGE, 0, "polygon", flat, thresholds).split()
    valid, count = int(fields[0]), int(fields[1])
    assert valid == 1 and count > 0, fields
    minimum, maximum, mean, sd, total = (float(v) for v in fields[2:7])
    n = len(vertices)
    cx = sum(p[0] for p in vertices) / n
    cy = sum(p[1] for p in vertices) / n
    twice = 0.0
    for i in range(n):
        x0, y0 = vertices[i][0] * SX, vertices[i][1] * SY
        x1, y1 = vertices[(i + 1) % n][0] * SX, vertices[(i + 1) % n][1] * SY
        twice += x0 * y1 - x1 * y0
    thresholded = thresholds[0] or thresholds[2]
    out = {
        "Center Unit": "Centimeters",
        "Center Position": point((cx, cy)),
        "Area Unit": "cm2",
        "Area Value": "%f" % (float(fields[8]) if thresholded else abs(twice) / 2.0),
        "Min Value": "%f" % minimum,
        "Max Value": "%f" % maximum,
        "Mean": "%f" % mean,
        "Standard Deviation": "%f" % sd,
        "Total": "%f" % total,
    }
    if thresholds[0]:
        out["Min Threshold"] = "%f" % thresholds[1]
    if thresholds[2]:
        out["Max Threshold"] = "%f" % thresholds[3]
    return out


def expected_scene():
    length = math.hypot((M1[1][0] - M1[0][0]) * SX, (M1[1][1] - M1[0][1]) * SY)
    m1 = common("m1", "2D_LINE")
    m1["Points"] = points("Centimeters", M1)
    marker = common("", "2D_LENGTH_MARKER")
    marker["Measure"] = {"Unit": "Centimeters", "Length": "%f" % length}
    marker["Segments"] = points("Centimeters", M1)
    second = common("a<&>bc", "2D_LINE", (255, 0, 0), 3.0)
    second["Points"] = points("Centimeters", SECOND)
    angle = common("angle", "2D_ANGLE")
    angle["Points"] = points("Centimeters", ANGLE)
    triangle = common("triangle", "2D_POLYGON")
    triangle["Points"] = points("Centimeters", TRIANGLE)
    triangle["Surface"] = polygon_surface(TRIANGLE, surfaces.OFF)
    band = common("band", "2D_POLYGON")
    band["Points"] = points("Centimeters", BAND)
    band["Surface"] = polygon_surface(BAND, BAND_THRESHOLDS)
    return [m1, marker, second, angle, triangle, band]


def read_value(element):
    if element.tag == "dict":
        return read_dict(element)
    if element.tag == "array":
        return [read_value(e) for e in element]
    return element.tag, element.text or ""


def read_dict(element):
    items = list(element)
    out = {}
    for k, v in zip(items[0::2], items[1::2]):
        if k.tag != "key":
            raise ValueError("a value where a key should be: " + k.tag)
        out[k.text] = read_value(v)
    if len(items) % 2:
        raise ValueError("a key without a value")
    return out


def strip_types(value):
    """Nested dictionaries and arrays hold texts only: their "string"
    elements as plain texts (another element shows its tag)."""
    if isinstance(value, dict):
        return {k: strip_types(v) for k, v in value.items()}
    if isinstance(value, list):
        return [strip_types(v) for v in value]
    return value[1] if value[0] == "string" else "<%s>%s" % value


def compare(path, got, want, problems):
    if isinstance(want, dict):
        if not isinstance(got, dict):
            problems.append("%s: not a dictionary" % path)
            return
        if list(got) != list(want):
            problems.append("%s: keys %r, expected %r" % (path, list(got), list(want)))
        for key in want:
            if key in got:
                compare(path + "/" + key, got[key], want[key], problems)
    elif isinstance(want, list):
        if not isinstance(got, list) or len(got) != len(want):
            problems.append("%s: %r, expected %r" % (path, got, want))
            return
        for i, (g, w) in enumerate(zip(got, want)):
            compare("%s[%d]" % (path, i), g, w, problems)
    elif got != want:
        problems.append("%s: %r, expected %r" % (path, got, want))


def check(file):
    root = ET.parse(file).getroot()
    problems = []
    if root.tag != "root" or len(root) != 2 or root[0].tag != "key" or root[0].text != "Annotations":
        problems.append("the root holds no \"Annotations\" entry")
    elif root[1].tag != "array":
        problems.append("\"Annotations\" is no array")
    else:
        got = [read_dict(d) for d in root[1]]
        want = expected_scene()
        if len(got) != len(want):
            problems.append("%d annotations, expected %d" % (len(got), len(want)))
        for i, (g, w) in enumerate(zip(got, want)):
            # The common entries keep their value elements' tags.
            flat = {k: (v if isinstance(v, tuple) else strip_types(v)) for k, v in g.items()}
            compare("[%d]" % i, flat, w, problems)
    print("\n".join(problems) if problems else "ok")


def main():
    if sys.argv[1] == "write":
        surfaces.write(sys.argv[2], IMAGE)
    else:
        check(sys.argv[2])


if __name__ == "__main__":
    main()
