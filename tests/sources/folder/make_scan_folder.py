"""Writes a folder tree for the folder-scan tests and dumps each image's keys.

Usage: make_scan_folder.py FOLDER DUMP
The dump has one line per image file that the scan must take, tab-separated:
path, patient id, patient name (alphabetic group, components joined by
spaces), study uid, series uid, sop uid, instance number, modality, series
description, study description, rows, columns.
"""
import os
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

folder, dump_path = sys.argv[1], sys.argv[2]
os.makedirs(folder, exist_ok=True)
dump = []


def image(path, patient_id, name, study, series, instance, *, charset=None, modality="CT",
          series_desc="", study_desc="", frames=1, sop=None, raw_name=None, raw_series_desc=None):
    ds = Dataset()
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.file_meta = FileMetaDataset()
    ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    sop = sop or generate_uid()
    ds.file_meta.MediaStorageSOPInstanceUID = sop
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    if charset:
        ds.SpecificCharacterSet = charset
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    ds.SOPInstanceUID = sop
    if patient_id is not None:
        ds.PatientID = patient_id
    ds.PatientName = name
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = series
    ds.InstanceNumber = instance
    ds.Modality = modality
    ds.SeriesDescription = series_desc
    ds.StudyDescription = study_desc
    ds.StudyDate = "20240305"
    ds.StudyTime = "090702"
    ds.Rows = 4
    ds.Columns = 3
    ds.BitsAllocated = 16
    ds.BitsStored = 12
    ds.HighBit = 11
    ds.PixelRepresentation = 0
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.PixelData = bytes(4 * 3 * 2 * frames)
    full = os.path.join(folder, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    ds.save_as(full, write_like_original=False)
    dump.append([full, patient_id or "", raw_name or name.replace("^", " ").strip(), study, series, sop,
                 str(instance), modality, raw_series_desc or series_desc, study_desc, "4", "3"])
    return full


s1, s2, s3, s4, s5 = (generate_uid() for _ in range(5))
a1, a2, b1, c1, d1 = (generate_uid() for _ in range(5))
# Patient P1: one study over two folders, instances out of order.
image("p1/one/i5.dcm", "P1", "Doe^John", s1, a1, 5, series_desc="Axial")
image("p1/one/i2.dcm", "P1", "Doe^John", s1, a1, 2, series_desc="Axial")
image("p1/two/i9.dcm", "P1", "Doe^John", s1, a1, 9, series_desc="Axial")
image("p1/two/j1.dcm", "P1", "Doe^John", s1, a2, 1, modality="MR", series_desc="Sag")
# Patient P2: Latin-1 and UTF-8 names and descriptions.
image("p2/latin.dcm", "P2", "Müller^Jürgen", s2, b1, 1, charset="ISO_IR 100", series_desc="Schädel",
      study_desc="Kopf")
image("p2b/utf.dcm", "P2", "Zoë^Åsa", s3, c1, 1, charset="ISO_IR 192", series_desc="Überblick",
      study_desc="Ünïcode", frames=3)
# Patient P3: Japanese in ISO 2022 IR 87.
image("p3/jp.dcm", "P3", "Yamada^Tarou=山田^太郎=やまだ^たろう", s4, d1, 1,
      charset=["", "ISO 2022 IR 87"], raw_name="Yamada Tarou")
# A study without Patient ID.
image("nopid/x.dcm", None, "Anon", s5, generate_uid(), 1)
# Series properties file next to the first image of series a1.
with open(os.path.join(folder, "p1/one", a1 + ".spr"), "w") as f:
    f.write("props")
# Junk, a truncated copy, a DICOMDIR-like file without pixel data, a FIFO and a link loop.
with open(os.path.join(folder, "junk.txt"), "w") as f:
    f.write("not dicom at all\n" * 10)
with open(os.path.join(folder, "p1/one/i5.dcm"), "rb") as f:
    data = f.read()
with open(os.path.join(folder, "truncated.dcm"), "wb") as f:
    f.write(data[:200])
ds = Dataset()
ds.is_little_endian = True
ds.is_implicit_VR = False
ds.file_meta = FileMetaDataset()
ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.1.3.10"
ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds.SOPClassUID = "1.2.840.10008.1.3.10"
ds.FileSetID = "TEST"
ds.save_as(os.path.join(folder, "DICOMDIR"), write_like_original=False)
os.mkfifo(os.path.join(folder, "a_fifo"))
os.symlink("..", os.path.join(folder, "p1", "loop"))

with open(dump_path, "w", encoding="utf-8") as f:
    for row in dump:
        f.write("\t".join(row) + "\n")
