"""Writes the folder that the transfer and icon tests send from.

Usage: make_transfer_folder.py FOLDER
Patient T1 has one study whose series are told apart by their description:
"plain" three images, "syntax" one implicit and one explicit little-endian
image, "frames" one image of five frames, "video" one MPEG-4 image, "five"
five images, "gone" three images, "tmpname" one image stored as x.tmp,
"wide" 512 x 256, "tall" 256 x 512, "square" 300 x 300; patients S1, S2 and S3 have one
study each (dates 2019, 2021, 2023; accession numbers "9", "", "10").  The MPEG-4 stream is also
written beside FOLDER as video.bytes.
"""
import os
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, generate_uid

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
study = generate_uid()
VIDEO_BYTES = bytes(range(256)) * 4


def image(name, description, instance, rows=16, columns=16, frames=1,
          syntax=ExplicitVRLittleEndian, video=False, patient="T1", study_uid=None, date="20240305",
          accession=""):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    sop = generate_uid()
    ds.file_meta.MediaStorageSOPInstanceUID = sop
    ds.file_meta.TransferSyntaxUID = syntax
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.SOPInstanceUID = sop
    ds.PatientID = patient
    ds.PatientName = "Transfer^Test"
    ds.StudyInstanceUID = study_uid or study
    ds.AccessionNumber = accession
    ds.SeriesInstanceUID = SERIES.setdefault(description, generate_uid())
    ds.SeriesDescription = description
    ds.InstanceNumber = instance
    ds.Modality = "OT"
    ds.StudyDate = date
    ds.Rows = rows
    ds.Columns = columns
    ds.SamplesPerPixel = 1 if not video else 3
    ds.PhotometricInterpretation = "MONOCHROME2" if not video else "YBR_PARTIAL_420"
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    if video:
        ds.PlanarConfiguration = 0
        ds.NumberOfFrames = 1
        ds.PixelData = encapsulate([VIDEO_BYTES], has_bot=False)
    else:
        if frames > 1:
            ds.NumberOfFrames = frames
        ds.PixelData = bytes((r * 7 + c * 3 + f * 40) % 256
                             for f in range(frames) for r in range(rows) for c in range(columns))
    path = os.path.join(folder, name)
    ds.is_little_endian = True
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    ds.save_as(path, write_like_original=False)


SERIES = {}
for k in range(3):
    image(f"plain{k}.dcm", "plain", k + 1)
image("implicit.dcm", "syntax", 1, syntax=ImplicitVRLittleEndian)
image("explicit.dcm", "syntax", 2)
image("frames.dcm", "frames", 1, frames=5)
image("video.dcm", "video", 1, rows=64, columns=64, syntax="1.2.840.10008.1.2.4.102", video=True)
for k in range(5):
    image(f"five{k}.dcm", "five", k + 1)
for k in range(3):
    image(f"gone{k}.dcm", "gone", k + 1)
image("x.tmp", "tmpname", 1)
image("wide.dcm", "wide", 1, rows=256, columns=512)
image("tall.dcm", "tall", 1, rows=512, columns=256)
image("square.dcm", "square", 1, rows=300, columns=300)
# Three more patients, one study each, for the orders of the command files.
for pid, date, accession in (("S1", "20190101", "9"), ("S2", "20210101", ""), ("S3", "20230101", "10")):
    image(f"{pid}.dcm", "order " + pid, 1, patient=pid, study_uid=generate_uid(), date=date,
          accession=accession)
with open(os.path.join(os.path.dirname(folder), "video.bytes"), "wb") as out:
    out.write(VIDEO_BYTES)
