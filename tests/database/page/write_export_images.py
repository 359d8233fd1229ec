"""Writes small DICOM images for the export tests:
python3 write_export_images.py <folder> <name>:<patient>:<study>:<series>[:<frames>] ...

Each argument names one file in <folder>; UIDs are given as they are (a
hostile series UID is written unchecked)."""

import sys

from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid


def write(folder, description):
    parts = description.split(":")
    name, patient, study, series = parts[:4]
    frames = int(parts[4]) if len(parts) > 4 else 1
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(name, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "OT"
    ds.PatientID = patient
    ds.PatientName = patient
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = series
    ds.StudyID = "1"
    ds.SeriesNumber = 1
    ds.InstanceNumber = 1
    ds.StudyDate = "20260101"
    ds.StudyTime = "120000"
    ds.Rows = 4
    ds.Columns = 4
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.PixelData = bytes(16 * frames)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(folder + "/" + name, write_like_original=False)


def main():
    folder = sys.argv[1]
    for description in sys.argv[2:]:
        write(folder, description)


if __name__ == "__main__":
    main()
