"""Writes mammography images for the container controller tests:
python3 write_mammo_images.py <folder> '<json list>'

Each entry of the list describes one file in <folder>:
  name         file name
  laterality   Image Laterality (absent when missing; a number is written
               as US, a mistyped element)
  position     View Position (absent when missing)
  code         [value, scheme, meaning] of the View Code Sequence's item;
               [] writes the sequence without an item; absent: no sequence
  size         columns and rows (default 8)
  shade        0..255: the brightness of the breast drawn on a dark ground,
               on the side of the laterality (default 200)
"""

import json
import sys

from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid


def pixels(size, laterality, shade):
    # A half-disc against the chest wall: the left edge for "L", the right
    # edge for "R" (as the images are hung, facing each other).
    out = bytearray(size * size)
    radius = size * 0.45
    centre_x = 0 if laterality == "L" else size - 1
    centre_y = size / 2.0
    for y in range(size):
        for x in range(size):
            dx, dy = x - centre_x, y - centre_y
            if dx * dx + dy * dy <= radius * radius:
                out[y * size + x] = shade
            else:
                out[y * size + x] = 8
    return bytes(out)


def write(folder, entry):
    size = int(entry.get("size", 8))
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.1.2"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(entry["name"], {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "MG"
    ds.PatientID = "MAMMO"
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.2.1125.77.1"
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.2.1125.77.2"
    laterality = entry.get("laterality")
    if isinstance(laterality, int):
        ds.add_new(0x00200062, "US", laterality)
    elif laterality is not None:
        ds.ImageLaterality = laterality
    if "position" in entry:
        ds.ViewPosition = entry["position"]
    if "code" in entry:
        items = []
        if entry["code"]:
            item = Dataset()
            item.CodeValue, item.CodingSchemeDesignator, item.CodeMeaning = entry["code"]
            items.append(item)
        ds.ViewCodeSequence = Sequence(items)
    ds.Rows = size
    ds.Columns = size
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    # Stored values shown as they are.
    ds.WindowCenter = 128
    ds.WindowWidth = 256
    ds.PixelData = pixels(size, laterality if isinstance(laterality, str) else "", int(entry.get("shade", 200)))
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(folder + "/" + entry["name"], write_like_original=False)


def main():
    folder = sys.argv[1]
    for entry in json.loads(sys.argv[2]):
        write(folder, entry)


if __name__ == "__main__":
    main()
