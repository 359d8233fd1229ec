# Writes a 40-frame ultrasound as scanners write them into the folder given:
# 320 x 240 RGB, 30 frames per second (Frame Time 33 ms, Cine Rate 30),
# frame f a flat grey of 100 + 3 f.  With "jpeg" after the folder, JPEG
# Baseline compressed (YBR_FULL_422) by the DICOM toolkit's dcmcjpeg; with
# "j2k", JPEG 2000 lossless (one fragment a frame) by gdcmconv.
# ultrasound_study.py <folder> [jpeg | j2k]
import sys, os, subprocess, tempfile, pydicom
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import generate_uid, ExplicitVRLittleEndian
compression = sys.argv[2] if len(sys.argv) > 2 else ''
rows, cols, frames = 240, 320, 40
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.3.1'
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = FileDataset(None, {}, file_meta=meta, preamble=b'\0' * 128)
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.PatientName = 'ECHO^ELLA'
ds.PatientID = 'PECHO'
ds.StudyInstanceUID = generate_uid()
ds.SeriesInstanceUID = generate_uid()
ds.StudyDate = '20240111'
ds.StudyTime = '101010'
ds.Modality = 'US'
ds.SeriesNumber = 1
ds.InstanceNumber = 1
ds.SeriesDescription = 'Echo'
ds.Rows = rows
ds.Columns = cols
ds.SamplesPerPixel = 3
ds.PhotometricInterpretation = 'RGB'
ds.PlanarConfiguration = 0
ds.BitsAllocated = 8
ds.BitsStored = 8
ds.HighBit = 7
ds.PixelRepresentation = 0
ds.NumberOfFrames = frames
ds.FrameTime = 33
ds.CineRate = 30
ds.FrameIncrementPointer = (0x0018, 0x1063)
ds.PixelData = b''.join(bytes([100 + 3 * f]) * (rows * cols * 3) for f in range(frames))
ds.is_little_endian = True
ds.is_implicit_VR = False
target = os.path.join(sys.argv[1], 'echo.dcm')
if compression:
    handle, raw = tempfile.mkstemp(suffix='.dcm')
    os.close(handle)
    ds.save_as(raw, write_like_original=False)
    if compression == 'jpeg':
        subprocess.run(['dcmcjpeg', '+eb', raw, target], check=True)
    else:
        subprocess.run(['gdcmconv', '--j2k', raw, target], check=True)
    os.remove(raw)
else:
    ds.save_as(target, write_like_original=False)
