#!/usr/bin/python3
"""Writes the source images of the 2D export tests into the folder given.

ct1.dcm, ct2.dcm   one CT series: signed 16-bit, rescale -1024, window 40/400,
                   orientation and position, no pixel spacing
grey8_signed.dcm   8-bit signed values in Bits Allocated 16
grey8_unsigned.dcm 8-bit unsigned values in Bits Allocated 16
rgb_planar0.dcm    5 x 3 RGB, pixel by pixel
rgb_planar1.dcm    5 x 3 RGB, plane by plane
palette.dcm        PALETTE COLOR, 8-bit indexes
frames3.dcm        three 8-bit frames
us.dcm             ultrasound with one whole-image region in centimetres
grey32.dcm         Bits Allocated 32
"""
import sys

import struct
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

folder = sys.argv[1]
ROOT = "1.2.826.0.1.3680043.2.1125.77."
STUDY = ROOT + "1"


def base(name, modality, series, number, rows, columns):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.file_meta.MediaStorageSOPInstanceUID = ROOT + "9." + str(number)
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    ds.PatientName = "Müller^Anna"
    ds.PatientID = "P-" + name
    ds.PatientSex = "F"
    ds.PatientBirthDate = "19700101"
    ds.StudyInstanceUID = STUDY
    ds.StudyDate = "20240131"
    ds.StudyTime = "101500"
    ds.StudyID = "S1"
    ds.AccessionNumber = "A77"
    ds.StudyDescription = "Export fixtures"
    ds.Modality = modality
    ds.SeriesInstanceUID = ROOT + "2." + str(series)
    ds.SeriesNumber = series
    ds.SeriesDescription = name
    ds.InstanceNumber = number
    ds.ContentDate = "20240131"
    ds.ContentTime = "101501"
    ds.Rows = rows
    ds.Columns = columns
    return ds


def grey(ds, values, bits_allocated, bits_stored, signed):
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.SamplesPerPixel = 1
    ds.BitsAllocated = bits_allocated
    ds.BitsStored = bits_stored
    ds.HighBit = bits_stored - 1
    ds.PixelRepresentation = 1 if signed else 0
    code = {8: "b", 16: "h", 32: "i"}[bits_allocated]
    ds.PixelData = pack(code if signed else code.upper(), flatten(values))


def save(ds, name):
    ds.save_as(folder + "/" + name, write_like_original=False)


def flatten(values):
    while values and isinstance(values[0], list):
        values = [v for row in values for v in row]
    return values


def pack(code, values):
    return struct.pack("<%d%s" % (len(values), code), *values)


def ramp(rows, columns, low, high, plus=0):
    return [[low + (x * 7 + y * 13) % (high - low + 1) + plus for x in range(columns)] for y in range(rows)]


for number, name in ((1, "ct1.dcm"), (2, "ct2.dcm")):
    ds = base("ct", "CT", 1, number, 48, 64)
    # Stored 824 ... 1401: -200 ... 377 HU, mostly inside the window.
    grey(ds, ramp(48, 64, 824, 1400, number), 16, 16, True)
    ds.RescaleIntercept = "-1024"
    ds.RescaleSlope = "1"
    ds.RescaleType = "HU"
    ds.WindowCenter = "40"
    ds.WindowWidth = "400"
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.ImagePositionPatient = [-120.5, -80.25, 10.0 * number]
    save(ds, name)

ds = base("grey8s", "OT", 2, 3, 4, 6)
grey(ds, [[-1, -128, 127, 0, 5, -5]] * 4, 16, 8, True)
# The bits above Bits Stored are left 0: only the reader extends the sign.
ds.PixelData = pack("H", [v & 0xFF for v in flatten([[-1, -128, 127, 0, 5, -5]] * 4)])
save(ds, "grey8_signed.dcm")

ds = base("grey8u", "OT", 3, 4, 4, 6)
grey(ds, [[255, 0, 128, 1, 200, 17]] * 4, 16, 8, False)
save(ds, "grey8_unsigned.dcm")

rgb = [[(x * 50, y * 100, 255 - x * 40) for x in range(5)] for y in range(3)]
interleaved = bytes(c for row in rgb for pixel in row for c in pixel)
planes = bytes(row[x][c] for c in range(3) for row in rgb for x in range(5))
for planar in (0, 1):
    ds = base("rgb%d" % planar, "XC", 4 + planar, 5 + planar, 3, 5)
    ds.PhotometricInterpretation = "RGB"
    ds.SamplesPerPixel = 3
    ds.PlanarConfiguration = planar
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    ds.PixelData = planes if planar else interleaved
    save(ds, "rgb_planar%d.dcm" % planar)

ds = base("palette", "OT", 6, 7, 4, 4)
ds.PhotometricInterpretation = "PALETTE COLOR"
ds.SamplesPerPixel = 1
ds.BitsAllocated = 8
ds.BitsStored = 8
ds.HighBit = 7
ds.PixelRepresentation = 0
ds.RedPaletteColorLookupTableDescriptor = [4, 0, 16]
ds.GreenPaletteColorLookupTableDescriptor = [4, 0, 16]
ds.BluePaletteColorLookupTableDescriptor = [4, 0, 16]
ds.RedPaletteColorLookupTableData = pack("H", [0, 65535, 0, 0])
ds.GreenPaletteColorLookupTableData = pack("H", [0, 0, 65535, 0])
ds.BluePaletteColorLookupTableData = pack("H", [0, 0, 0, 65535])
ds.PixelData = bytes([0, 1, 2, 3] * 4)
save(ds, "palette.dcm")

ds = base("frames", "OT", 7, 8, 8, 8)
grey(ds, [[v // (f + 1) for v in flatten(ramp(8, 8, 0, 255))] for f in range(3)], 8, 8, False)
ds.NumberOfFrames = 3
save(ds, "frames3.dcm")

ds = base("us", "US", 8, 9, 40, 60)
grey(ds, ramp(40, 60, 0, 255), 8, 8, False)
region = Dataset()
region.RegionSpatialFormat = 1
region.RegionDataType = 1
region.RegionFlags = 0
region.RegionLocationMinX0 = 0
region.RegionLocationMinY0 = 0
region.RegionLocationMaxX1 = 59
region.RegionLocationMaxY1 = 39
region.PhysicalUnitsXDirection = 3
region.PhysicalUnitsYDirection = 3
region.PhysicalDeltaX = 0.02
region.PhysicalDeltaY = 0.03
ds.SequenceOfUltrasoundRegions = [region]
save(ds, "us.dcm")

ds = base("grey32", "OT", 9, 10, 4, 4)
grey(ds, [[0, 1, 70000, 4000000000]] * 4, 32, 32, False)
save(ds, "grey32.dcm")

ds = base("grey12", "OT", 10, 11, 2, 2)
grey(ds, [[0, 1], [2, 3]], 16, 12, False)
ds.BitsAllocated = 12
ds.PixelData = bytes([0x00, 0x10, 0x00, 0x02, 0x30, 0x00])
save(ds, "grey12.dcm")
