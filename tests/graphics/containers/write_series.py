"""Writes small DICOM images described by a JSON file, for the container
item tests: python3 write_series.py <description.json>.

The description is a list of images, each an object with "path", "study",
"series", "patient", "position" (3 numbers or a text), "orientation" (6
numbers or a text), optional "spacing" (2 numbers), "photometric",
"red_descriptor" (3 numbers), "rows", "columns" and "instance"."""

import json
import sys

import pydicom
from pydicom.dataelem import DataElement, RawDataElement
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.tag import Tag
from pydicom.uid import ExplicitVRLittleEndian, generate_uid


def put_ds(ds, tag, value):
    """Numbers as decimal strings; a text is written as it is, unchecked."""
    if isinstance(value, str):
        raw = value.encode("ascii")
        if len(raw) % 2:
            raw += b" "
        ds[tag] = RawDataElement(Tag(tag), "DS", len(raw), raw, 0, False, True)
    else:
        ds[tag] = DataElement(tag, "DS", ["%.10g" % float(v) for v in value])


def write(image):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(image["path"], {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "CT"
    ds.PatientID = image.get("patient", "P1")
    ds.PatientName = image.get("patient", "P1")
    ds.StudyInstanceUID = image["study"]
    ds.SeriesInstanceUID = image["series"]
    ds.InstanceNumber = image.get("instance", 1)
    rows = image.get("rows", 8)
    columns = image.get("columns", 8)
    ds.Rows = rows
    ds.Columns = columns
    photometric = image.get("photometric", "MONOCHROME2")
    ds.PhotometricInterpretation = photometric
    if photometric == "RGB":
        ds.SamplesPerPixel = 3
        ds.PlanarConfiguration = 0
        ds.BitsAllocated = 8
        ds.BitsStored = 8
        ds.HighBit = 7
        ds.PixelRepresentation = 0
        ds.PixelData = bytes(rows * columns * 3)
    else:
        ds.SamplesPerPixel = 1
        ds.BitsAllocated = 16
        ds.BitsStored = 12
        ds.HighBit = 11
        ds.PixelRepresentation = 0
        ds.WindowCenter = "100"
        ds.WindowWidth = "400"
        ds.PixelData = bytes(rows * columns * 2)
    if "red_descriptor" in image:
        ds.RedPaletteColorLookupTableDescriptor = image["red_descriptor"]
    if image.get("position") is not None:
        put_ds(ds, 0x00200032, image["position"])
    if image.get("orientation") is not None:
        put_ds(ds, 0x00200037, image["orientation"])
    if image.get("spacing") is not None:
        put_ds(ds, 0x00280030, image["spacing"])
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(image["path"], write_like_original=False)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        for image in json.load(f):
            write(image)


if __name__ == "__main__":
    main()
