# Writes an 8-frame loop compressed as JPEG 2000 lossless whose Basic Offset
# Table cannot be trusted, into the folder given: the ultrasound of
# ultrasound_study.py (320 x 240 RGB) cut to 8 frames at 4 frames per
# second, frame f a flat grey of 40 + 25 f.  gdcmconv compresses it one
# fragment a frame; each frame is then split into two fragments (the first
# holding the code stream's start) and the table is written with the
# frames' true offsets last frame first ("reversed", the default) or as
# zeros ("zeros").
# j2k_offset_table_study.py <folder> [reversed | zeros]
import sys, os, struct, subprocess, tempfile, pydicom
from pydicom.encaps import generate_pixel_data_frame
table = sys.argv[2] if len(sys.argv) > 2 else 'reversed'
frames = 8
with tempfile.TemporaryDirectory() as work:
    subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'ultrasound_study.py'),
                    work], check=True)
    ds = pydicom.dcmread(os.path.join(work, 'echo.dcm'))
    ds.NumberOfFrames = frames
    ds.FrameTime = 250
    ds.CineRate = 4
    ds.PixelData = b''.join(bytes([40 + 25 * f]) * (ds.Rows * ds.Columns * 3) for f in range(frames))
    raw, compressed = os.path.join(work, 'raw.dcm'), os.path.join(work, 'j2k.dcm')
    ds.save_as(raw)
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
