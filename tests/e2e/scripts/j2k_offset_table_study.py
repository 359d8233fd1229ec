# Writes an 8-frame loop compressed as JPEG 2000 lossless whose Basic Offset
# Table cannot be trusted, into the folder given: 320 x 240 RGB, 4 frames
# per second, frame f a flat grey of 40 + 25 f.  gdcmconv compresses it one
# fragment a frame; each frame is then split into two fragments (the first
# holding the code stream's start) and the table is written with the
# frames' true offsets last frame first ("reversed", the default) or as
# zeros ("zeros").
# j2k_offset_table_study.py <folder> [reversed | zeros]
import sys, os, struct, subprocess, tempfile, pydicom
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.encaps import generate_pixel_data_frame
from pydicom.uid import generate_uid, ExplicitVRLittleEndian
table = sys.argv[2] if len(sys.argv) > 2 else 'reversed'
rows, cols, frames = 240, 320, 8
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.3.1'
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = FileDataset(None, {}, file_meta=meta, preamble=b'\0' * 128)
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.PatientName = 'TABLE^TESS'
ds.PatientID = 'PTABLE'
ds.StudyInstanceUID = generate_uid()
ds.SeriesInstanceUID = generate_uid()
ds.StudyDate = '20240112'
ds.StudyTime = '101010'
ds.Modality = 'US'
ds.SeriesNumber = 1
ds.InstanceNumber = 1
ds.SeriesDescription = 'Loop'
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
ds.FrameTime = 250
ds.CineRate = 4
ds.FrameIncrementPointer = (0x0018, 0x1063)
ds.PixelData = b''.join(bytes([40 + 25 * f]) * (rows * cols * 3) for f in range(frames))
ds.is_little_endian = True
ds.is_implicit_VR = False
handle, raw = tempfile.mkstemp(suffix='.dcm')
os.close(handle)
handle, compressed = tempfile.mkstemp(suffix='.dcm')
os.close(handle)
ds.save_as(raw, write_like_original=False)
subprocess.run(['gdcmconv', '--j2k', raw, compressed], check=True)
out = pydicom.dcmread(compressed)
codestreams = [bytes(c) for c in generate_pixel_data_frame(out.PixelData, frames)]
fragments, offsets, at = [], [], 0
for stream in codestreams:
    if len(stream) % 2:
        stream += b'\0'
    half = (len(stream) // 2) & ~1
    offsets.append(at)
    for piece in (stream[:half], stream[half:]):
        fragments.append(piece)
        at += 8 + len(piece)
entries = list(reversed(offsets)) if table == 'reversed' else [0] * frames
item = lambda value: struct.pack('<HHI', 0xFFFE, 0xE000, len(value)) + value
out.PixelData = item(b''.join(struct.pack('<I', e) for e in entries)) + b''.join(item(p) for p in fragments)
out['PixelData'].is_undefined_length = True
out.save_as(os.path.join(sys.argv[1], 'loop.dcm'))
os.remove(raw)
os.remove(compressed)
