"""Writes the DICOM images of the calibration tests into a folder and, for
a table of pixel segments on each, the region, kind and values a measurement
must give: python3 write_regions.py <folder>.

Output <folder>/expected.txt, one line a segment:
  file x0 y0 x1 y1 found kind first second
found 0/1; kind 0: first is the length; kind 1: first and second are the
horizontal and vertical extents (physical units of the region)."""

import math
import os
import struct
import sys

import pydicom
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid


def single(text):
    """The reader keeps spacing values in single precision."""
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def write(path, rows, columns, spacing=None, regions=None):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.6.1"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "US" if regions else "OT"
    ds.PatientID = "P1"
    ds.StudyInstanceUID = "1.2.3"
    ds.SeriesInstanceUID = "1.2.3.4"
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
    if regions:
        items = []
        for r in regions:
            item = Dataset()
            item.RegionSpatialFormat = r["format"]
            item.RegionDataType = 1
            item.RegionFlags = 0
            item.RegionLocationMinX0 = r["box"][0]
            item.RegionLocationMinY0 = r["box"][1]
            item.RegionLocationMaxX1 = r["box"][2]
            item.RegionLocationMaxY1 = r["box"][3]
            item.PhysicalUnitsXDirection = r["units"][0]
            item.PhysicalUnitsYDirection = r["units"][1]
            item.PhysicalDeltaX = r["delta"][0]
            item.PhysicalDeltaY = r["delta"][1]
            items.append(item)
        ds.SequenceOfUltrasoundRegions = Sequence(items)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


def region_of(regions, width, height, points):
    """The only region when it covers the frame, else the one region (searched
    last to first, bounds up to max + 1) holding every point."""
    if len(regions) == 1:
        b = regions[0]["box"]
        if b == [0, 0, width - 1, height - 1]:
            return regions[0]
    found = None
    for x, y in points:
        here = None
        for r in reversed(regions):
            b = r["box"]
            if b[0] <= x <= b[2] + 1 and b[1] <= y <= b[3] + 1:
                here = r
                break
        if here is None or (found is not None and here is not found):
            return None
        found = here
    return found


def main():
    folder = sys.argv[1]
    images = {
        "spacing.dcm": dict(rows=64, columns=128, spacing=["0.5", "0.25"]),
        "thirds.dcm": dict(rows=64, columns=64, spacing=["0.3", "0.3"]),
        "plain.dcm": dict(rows=32, columns=48),
        "ultrasound.dcm": dict(rows=64, columns=64, regions=[
            {"format": 1, "box": [0, 0, 63, 31], "units": [3, 3], "delta": [0.02, 0.04]},
            {"format": 2, "box": [0, 32, 63, 63], "units": [4, 3], "delta": [0.01, 0.05]},
        ]),
    }
    segments = [(0, 0, 30, 40), (10.5, 3.25, 100, 60), (5, 5, 5, 5), (0, 0, 63, 0),
                (2, 2, 40, 20), (2, 40, 50, 60), (2, 10, 2, 50), (1, 31.5, 60, 32.5)]
    lines = []
    for name, d in images.items():
        path = os.path.join(folder, name)
        write(path, d["rows"], d["columns"], d.get("spacing"), d.get("regions"))
        w, h = d["columns"], d["rows"]
        if "spacing" in d:
            row, column = (single(v) for v in d["spacing"])
            regions = [{"format": 1, "box": [0, 0, w - 1, h - 1], "units": [3, 3],
                        "delta": [column / 10.0, row / 10.0]}]
        elif "regions" in d:
            regions = d["regions"]
        else:
            regions = [{"format": 1, "box": [0, 0, w - 1, h - 1], "units": [0, 0], "delta": [1.0, 1.0]}]
        for x0, y0, x1, y1 in segments:
            if max(x0, x1) > w or max(y0, y1) > h:
                continue
            r = region_of(regions, w, h, [(x0, y0), (x1, y1)])
            if r is None:
                lines.append("%s %r %r %r %r 0 0 0 0" % (name, x0, y0, x1, y1))
                continue
            dx = abs(x1 - x0) * abs(r["delta"][0])
            dy = abs(y1 - y0) * abs(r["delta"][1])
            spatial = r["format"] in (0, 1) and r["units"][0] == r["units"][1] and r["units"][0] in (0, 3)
            if spatial:
                lines.append("%s %r %r %r %r 1 0 %r 0" % (name, x0, y0, x1, y1, math.hypot(dx, dy)))
            else:
                lines.append("%s %r %r %r %r 1 1 %r %r" % (name, x0, y0, x1, y1, dx, dy))
    with open(os.path.join(folder, "expected.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
