# Writes the studies of the end-to-end journeys: journey_studies.py ct|mr|many|links|stack <folder>
import sys, struct, os
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import generate_uid, ExplicitVRLittleEndian

FOR = '1.2.826.0.1.3680043.8.498.999.1'

def image(patient, pid, study, date, modality, series, number, desc, index, rows, cols, spacing,
          position, orientation, pixels, wc, ww, intercept):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    sop_class = '1.2.840.10008.5.1.4.1.1.2' if modality == 'CT' else '1.2.840.10008.5.1.4.1.1.4'
    ds.file_meta.MediaStorageSOPClassUID = sop_class
    ds.SOPClassUID = sop_class
    ds.SOPInstanceUID = generate_uid()
    ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    ds.PatientName = patient
    ds.PatientID = pid
    ds.PatientBirthDate = '19600101'
    ds.StudyInstanceUID = study
    ds.StudyDate = date
    ds.StudyTime = '101500'
    ds.StudyDescription = modality + ' JOURNEY'
    ds.Modality = modality
    ds.SeriesInstanceUID = series
    ds.SeriesNumber = number
    ds.SeriesDescription = desc
    ds.InstanceNumber = index + 1
    ds.FrameOfReferenceUID = FOR
    ds.ImagePositionPatient = position
    ds.ImageOrientationPatient = orientation
    ds.PixelSpacing = [spacing, spacing]
    ds.SliceThickness = 2
    ds.Rows = rows
    ds.Columns = cols
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = 'MONOCHROME2'
    ds.BitsAllocated = 16
    ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 0
    ds.RescaleIntercept = intercept
    ds.RescaleSlope = 1
    ds.WindowCenter = wc
    ds.WindowWidth = ww
    ds.PixelData = struct.pack('<%dH' % (rows * cols), *pixels)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    return ds

def ct(folder, slices=20):
    # 256 x 256 at 0.5 mm: two marks 200 pixels (100 mm) apart on row 64,
    # a 100 HU square (rows and columns 120..199) on 0 HU water, -1000 HU
    # air outside a 240-pixel disc; a block at the top left whose HU tells
    # the slice (slice k: -150 + 20 k).
    study = generate_uid(); series = generate_uid()
    for k in range(slices):
        px = []
        for r in range(256):
            for c in range(256):
                hu = 0
                if (r - 128) ** 2 + (c - 128) ** 2 > 120 ** 2:
                    hu = -1000
                if 120 <= r < 200 and 120 <= c < 200:
                    hu = 100
                if 60 <= r < 69 and (c in range(24, 33) or c in range(224, 233)):
                    hu = 1000
                if r < 24 and c < 24:
                    hu = -150 + 20 * k
                px.append(hu + 1024)
        ds = image('JOURNEY^ALICE', 'J0001', study, '20240315', 'CT', series, 2, 'AXIAL CT', k, 256, 256, 0.5,
                   [-64, -64, -40 + 2 * k], [1, 0, 0, 0, 1, 0], px, 40, 400, -1024)
        ds.save_as(os.path.join(folder, 'ct_%03d.dcm' % k), write_like_original=False)

def mr(folder, slices=10):
    study = generate_uid(); series = generate_uid()
    for k in range(slices):
        px = [(200 + 40 * k if 40 <= r < 88 and 40 <= c < 88 else 50) for r in range(128) for c in range(128)]
        ds = image('JOURNEY^ALICE', 'J0001', study, '20240316', 'MR', series, 3, 'SAG MR', k, 128, 128, 1.0,
                   [-10 + 2 * k, -64, 64], [0, 1, 0, 0, 0, -1], px, 300, 600, 0)
        ds.save_as(os.path.join(folder, 'mr_%03d.dcm' % k), write_like_original=False)

def links(folder):
    # One CT study of one frame of reference: series 1, 20 axial slices
    # (z = -20 + 2k), series 2, 20 sagittal slices (x = -20 + 2k), both
    # 128 x 128 at 1 mm, window 40 / 400: water (0 HU) with a 100 HU square
    # (rows and columns 40..87) and a one-pixel checkerboard of -200 / 300 HU
    # in rows and columns 96..111; the axial's top left block (rows and
    # columns 0..11) tells its slice: -150 + 20 k HU.
    study = generate_uid()
    def picture(block):
        px = []
        for r in range(128):
            for c in range(128):
                hu = 0
                if 40 <= r < 88 and 40 <= c < 88:
                    hu = 100
                if 96 <= r < 112 and 96 <= c < 112:
                    hu = 300 if (r + c) % 2 else -200
                if block is not None and r < 12 and c < 12:
                    hu = block
                px.append(hu + 1024)
        return px
    for number, desc, prefix in ((1, 'AXIAL', 'ax'), (2, 'SAGITTAL', 'sag')):
        series = generate_uid()
        for k in range(20):
            px = picture(-150 + 20 * k if number == 1 else None)
            if number == 1:
                position, orientation = [-64, -64, -20 + 2 * k], [1, 0, 0, 0, 1, 0]
            else:
                position, orientation = [-20 + 2 * k, -64, 64], [0, 1, 0, 0, 0, -1]
            ds = image('LINKS^LEA', 'L0001', study, '20240320', 'CT', series, number, desc, k, 128, 128, 1.0,
                       position, orientation, px, 40, 400, -1024)
            ds.save_as(os.path.join(folder, '%s_%03d.dcm' % (prefix, k)), write_like_original=False)

def stack(folder):
    # One CT study of one frame of reference, two axial series: series 1 of
    # 120 slices 1 mm apart (z = k), series 2 of 30 slices 4 mm apart
    # (z = 4k); 128 mm square (series 1: 512 x 512 pixels, series 2: 64 x
    # 64) whose value tells the slice (series 1: 10 k HU, series 2: 40 k HU,
    # window 600 / 1200).
    study = generate_uid()
    for number, count, step, size, prefix in ((1, 120, 1, 512, 'one'), (2, 30, 4, 64, 'four')):
        series = generate_uid()
        for k in range(count):
            px = [1024 + step * 10 * k] * (size * size)
            ds = image('STACK^SAM', 'S0001', study, '20240321', 'CT', series, number, 'STEP %d' % step, k, size,
                       size, 128.0 / size, [-64, -64, step * k], [1, 0, 0, 0, 1, 0], px, 600, 1200, -1024)
            ds.save_as(os.path.join(folder, '%s_%03d.dcm' % (prefix, k)), write_like_original=False)

def many(folder, studies=1000, per=20):
    # Written from one template whose identifiers are replaced by others of
    # the same length: twenty thousand files in a few seconds.
    study_mark, series_mark, sop_mark = '1.2.826.0.1.3680043.8.498.7.1.9%05d', '1.2.826.0.1.3680043.8.498.7.2.9%05d', '1.2.826.0.1.3680043.8.498.7.3.9%08d'
    px = [1024] * (8 * 8)
    ds = image('MANY^00000', 'M00000', study_mark % 0, '20230101', 'CT', series_mark % 0, 1, 'Bulk', 0, 8, 8, 1.0,
               [0, 0, 0], [1, 0, 0, 0, 1, 0], px, 40, 400, -1024)
    ds.SOPInstanceUID = sop_mark % 0
    ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    from io import BytesIO
    buffer = BytesIO()
    ds.save_as(buffer, write_like_original=False)
    template = buffer.getvalue()
    for s in range(studies):
        per_study = (template.replace(b'MANY^00000', b'MANY^%05d' % s).replace(b'M00000', b'M%05d' % s)
                     .replace((study_mark % 0).encode(), (study_mark % s).encode())
                     .replace((series_mark % 0).encode(), (series_mark % s).encode()))
        for k in range(per):
            data = per_study.replace((sop_mark % 0).encode(), (sop_mark % (s * per + k)).encode())
            with open(os.path.join(folder, 's%05d_%02d.dcm' % (s, k)), 'wb') as f:
                f.write(data)

if __name__ == '__main__':
    os.makedirs(sys.argv[2], exist_ok=True)
    {'ct': ct, 'mr': mr, 'many': many, 'links': links, 'stack': stack}[sys.argv[1]](sys.argv[2])
