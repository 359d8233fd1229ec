"""Writes CT slices for the calibration tests:
python3 write_calibration_series.py <folder> '<json list>'

Each entry of the list describes one file in <folder>:
  name         file name
  position     Image Position (Patient), three numbers (absent: no geometry)
  orientation  Image Orientation (Patient), six numbers (default axial)
  spacing      Pixel Spacing, [row, column] in millimetres (absent: none)
  series       Series Instance UID suffix (default "1")
The program prints, one line per file, the name and the position as pydicom
reads it back.
"""

import json
import sys

from pydicom import dcmread
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

STUDY = "1.2.826.0.1.3680043.8.498.77"


def write(folder, entry, index):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    path = folder + "/" + entry["name"]
    ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "CT"
    ds.PatientName = "Calibration^Test"
    ds.PatientID = "CAL1"
    ds.StudyInstanceUID = STUDY
    ds.SeriesInstanceUID = STUDY + "." + entry.get("series", "1")
    ds.InstanceNumber = index + 1
    if "position" in entry:
        ds.ImagePositionPatient = [float(v) for v in entry["position"]]
        ds.ImageOrientationPatient = [float(v) for v in entry.get("orientation", [1, 0, 0, 0, 1, 0])]
    if "spacing" in entry:
        ds.PixelSpacing = [float(v) for v in entry["spacing"]]
    ds.Rows = 8
    ds.Columns = 8
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = 16
    ds.BitsStored = 12
    ds.HighBit = 11
    ds.PixelRepresentation = 0
    ds.PixelData = bytes(range(128))
    ds.save_as(path, write_like_original=False)
    back = dcmread(path)
    position = getattr(back, "ImagePositionPatient", None)
    print(entry["name"], " ".join(repr(float(v)) for v in position) if position else "-")


def main():
    folder = sys.argv[1]
    for index, entry in enumerate(json.loads(sys.argv[2])):
        write(folder, entry, index)


main()
