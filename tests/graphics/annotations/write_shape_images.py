"""Writes the DICOM images of the region shape tests into a folder and, for a
table of polygons and ellipses given by their pixel corners, the area and
centre a shape must report: python3 write_shape_images.py <folder>.

Output <folder>/shapes.txt, one line a shape:
  kind file area_found area unit centre_x centre_y n x0 y0 ... x(n-1) y(n-1)
kind "polygon" (vertices in ring order) or "ellipse" (corners c1 c2 c3 c4);
area in square centimetres when area_found is 1; the centre in the unit
(3 centimetres, 0 pixels) of the image's calibration."""

import math
import os
import struct
import sys

from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid


def single(text):
    """The reader keeps spacing values in single precision."""
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def write(path, rows, columns, spacing=None):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "OT"
    ds.PatientID = "P1"
    ds.StudyInstanceUID = "1.2.3"
    ds.SeriesInstanceUID = "1.2.3.5"
    ds.Rows = rows
    ds.Columns = columns
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    ds.PixelData = bytes(rows * columns)
    if spacing is not None:
        ds.PixelSpacing = spacing
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


def shoelace(points):
    twice = 0.0
    for i, (x, y) in enumerate(points):
        nx, ny = points[(i + 1) % len(points)]
        twice += y * nx - ny * x
    return abs(twice) / 2


def main():
    folder = sys.argv[1]
    images = {
        "mm1.dcm": (64, 64, ["1", "1"]),
        "half.dcm": (64, 64, ["0.5", "0.5"]),
        # Rows 0.5 mm apart, columns 0.25 mm.
        "aniso.dcm": (64, 128, ["0.5", "0.25"]),
        "plain.dcm": (32, 48, None),
    }
    scales = {}
    for name, (rows, columns, spacing) in images.items():
        write(os.path.join(folder, name), rows, columns, spacing)
        if spacing is None:
            scales[name] = (0, 1.0, 1.0)
        else:
            row, column = (single(v) for v in spacing)
            scales[name] = (3, column / 10.0, row / 10.0)

    turn = math.radians(30)
    rotated = [(64 + 20 * math.cos(turn + k * math.pi / 2), 32 + 20 * math.sin(turn + k * math.pi / 2))
               for k in range(4)]
    polygons = [
        ("mm1.dcm", [(10, 10), (20, 10), (20, 20), (10, 20)]),
        ("half.dcm", [(4, 4), (24, 4), (24, 12), (12, 12), (12, 30), (4, 30)]),
        ("half.dcm", [(10, 20), (50, 20), (50, 40), (10, 40)]),
        ("aniso.dcm", [(10, 10), (50, 10), (10, 50)]),
        ("aniso.dcm", rotated),
        ("plain.dcm", [(2, 2), (30, 2), (30, 20)]),
    ]
    ellipses = [
        ("aniso.dcm", [(20, 10), (60, 10), (60, 30), (20, 30)]),
        ("mm1.dcm", [(10, 10), (30, 10), (30, 50), (10, 50)]),
        ("plain.dcm", [(4, 4), (24, 4), (24, 14), (4, 14)]),
    ]
    lines = []
    for name, points in polygons:
        unit, sx, sy = scales[name]
        area = shoelace([(x * sx, y * sy) for x, y in points])
        cx = sum(x for x, _ in points) / len(points) * sx
        cy = sum(y for _, y in points) / len(points) * sy
        lines.append(("polygon", name, unit == 3, area if unit == 3 else 0.0, unit, cx, cy, points))
    for name, corners in ellipses:
        unit, sx, sy = scales[name]
        a = math.dist(corners[0], corners[1]) / 2 * sx
        b = math.dist(corners[1], corners[2]) / 2 * sy
        cx = sum(x for x, _ in corners) / 4 * sx
        cy = sum(y for _, y in corners) / 4 * sy
        lines.append(("ellipse", name, unit == 3, math.pi * a * b if unit == 3 else 0.0, unit, cx, cy, corners))
    with open(os.path.join(folder, "shapes.txt"), "w") as out:
        for kind, name, found, area, unit, cx, cy, points in lines:
            coordinates = " ".join("%r %r" % (float(x), float(y)) for x, y in points)
            out.write("%s %s %d %r %d %r %r %d %s\n" % (kind, name, int(found), area, unit, cx, cy, len(points),
                                                       coordinates))


if __name__ == "__main__":
    main()
