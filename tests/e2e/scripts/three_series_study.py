#!/usr/bin/python3
"""Writes one study of three series into the folder given as the argument:
one 128 x 128 image each, uniform, so that the viewer shows which series it
drew by its grey level (window 500 / 1000).  Their orders differ by every
key a list may sort them by:

  series  number  UID suffix  description    time    value
  A       1       .20         "Mike scout"   100000  100
  B       6       .30         "Alpha fmap"   090000  900
  C       3       .10         "Zulu T1"      080000  500

by number A C B, by UID C A B, by description B A C, by time C B A (A is
the newest)."""
import struct
import sys

import pydicom
from pydicom.uid import generate_uid

SOURCE = '/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm'
ROOT = '1.2.826.0.1.3680043.8.498.77.'
SERIES = [('a', 1, ROOT + '20', 'Mike scout', '100000', 100),
          ('b', 6, ROOT + '30', 'Alpha fmap', '090000', 900),
          ('c', 3, ROOT + '10', 'Zulu T1', '080000', 500)]

folder = sys.argv[1]
study = generate_uid()
for name, number, uid, description, time, value in SERIES:
    ds = pydicom.dcmread(SOURCE)
    ds.PatientID = 'ORD1'
    ds.PatientName = 'ORDER^SERIES'
    ds.StudyInstanceUID = study
    ds.StudyDate = '20240301'
    ds.StudyTime = '080000'
    ds.Modality = 'CT'
    ds.SeriesInstanceUID = uid
    ds.SeriesNumber = number
    ds.SeriesDescription = description
    ds.SeriesDate = '20240301'
    ds.SeriesTime = time
    ds.InstanceNumber = 1
    ds.SOPInstanceUID = generate_uid()
    ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    ds.Rows = 128
    ds.Columns = 128
    ds.BitsAllocated = 16
    ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 0
    ds.RescaleSlope = 1
    ds.RescaleIntercept = 0
    ds.WindowCenter = 500
    ds.WindowWidth = 1000
    ds.PixelData = struct.pack('<%dH' % (128 * 128), *([value] * (128 * 128)))
    ds.save_as('%s/%s.dcm' % (folder, name))
