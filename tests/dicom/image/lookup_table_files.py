"""Writes the image files of the lookup-table tests into a folder.

rgb.dcm            an RGB secondary capture with thousands of colours (made
                   into a palette image by the test with dcmquant)
ct_modality_lut.dcm  the pydicom sample CT with its rescale replaced by a
                   4096-entry Modality LUT Sequence
mr_voi_lut.dcm     the pydicom sample MR with its window replaced by a VOI LUT
                   Sequence
one_bit.dcm        a 1-bit MONOCHROME2 image (Bits Allocated 1) without window
"""

import math
import struct
import sys
from pathlib import Path

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, SecondaryCaptureImageStorage, generate_uid

SAMPLES = Path("/usr/lib/python3/dist-packages/pydicom/data/test_files")


def new_file(rows, columns):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = SecondaryCaptureImageStorage
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = SecondaryCaptureImageStorage
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "OT"
    ds.PatientName = "Lookup^Tables"
    ds.PatientID = "LUT"
    ds.Rows, ds.Columns = rows, columns
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    return ds


def rgb(path):
    ds = new_file(80, 96)
    pixels = bytearray()
    for y in range(80):
        for x in range(96):
            pixels += bytes((x * 255 // 95, y * 255 // 79, (x * 7 + y * 13) % 256))
    ds.SamplesPerPixel = 3
    ds.PhotometricInterpretation = "RGB"
    ds.PlanarConfiguration = 0
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    ds.PixelData = bytes(pixels)
    ds.save_as(path, write_like_original=False)


def lut_item(first, values, bits):
    item = Dataset()
    item.LUTDescriptor = [len(values) % 65536, first, bits]
    item.add_new(0x00283006, "US", list(values))  # LUT Data
    return item


def ct_modality_lut(path):
    ds = pydicom.dcmread(SAMPLES / "CT_small.dcm")
    for keyword in ("RescaleIntercept", "RescaleSlope", "RescaleType"):
        if keyword in ds:
            delattr(ds, keyword)
    # Stored 128 ... 2191 fall inside the table; a bent curve, 16-bit output.
    first = 100
    values = [round(65535 * math.sqrt(i / 4095)) for i in range(4096)]
    item = lut_item(first, values, 16)
    item.ModalityLUTType = "HU"
    ds.ModalityLUTSequence = Sequence([item])
    ds.save_as(path, write_like_original=False)


def mr_voi_lut(path):
    ds = pydicom.dcmread(SAMPLES / "MR_small.dcm")
    for keyword in ("WindowCenter", "WindowWidth", "WindowCenterWidthExplanation"):
        if keyword in ds:
            delattr(ds, keyword)
    # Stored 127 ... 2145: a 12-bit gamma curve over 200 ... 2247.
    first = 200
    values = [round(4095 * (i / 2047) ** 0.6) for i in range(2048)]
    item = lut_item(first, values, 12)
    item.LUTExplanation = "GAMMA"
    ds.VOILUTSequence = Sequence([item])
    ds.save_as(path, write_like_original=False)


def one_bit(path):
    rows, columns = 16, 24
    ds = new_file(rows, columns)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 1, 1, 0, 0
    bits = [1 if (x // 4 + y // 4) % 2 else 0 for y in range(rows) for x in range(columns)]
    packed = bytearray()
    for i in range(0, len(bits), 8):
        packed.append(sum(b << k for k, b in enumerate(bits[i:i + 8])))
    ds.PixelData = bytes(packed)
    ds.save_as(path, write_like_original=False)


if __name__ == "__main__":
    folder = Path(sys.argv[1])
    rgb(folder / "rgb.dcm")
    ct_modality_lut(folder / "ct_modality_lut.dcm")
    mr_voi_lut(folder / "mr_voi_lut.dcm")
    one_bit(folder / "one_bit.dcm")
