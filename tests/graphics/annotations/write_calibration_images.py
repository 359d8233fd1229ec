"""Writes the DICOM images of the segment calibration tests into a folder
with write_regions.py's writer (pydicom): python3 write_calibration_images.py
<folder>.  Every image is 256 x 64 pixels of 8 bits.

  half.dcm, half1.dcm .. half3.dcm  Pixel Spacing 0.5 mm (one region, 0.05 cm)
  plain.dcm                         no Pixel Spacing (one region in pixels)
  two_regions.dcm                   two regions, columns 0-127 and 128-255,
                                    both spatial in centimetres (0.05 cm)
  unsuitable.dcm                    columns 0-63 format 2 in cm; 64-127
                                    format 1 with units cm / none; 128-255
                                    format 1 in seconds (4)"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from write_regions import write  # noqa: E402

ROWS, COLUMNS = 64, 256


def region(box, units, spatial_format=1, delta=(0.05, 0.05)):
    return {"format": spatial_format, "box": box, "units": units, "delta": list(delta)}


def main():
    folder = sys.argv[1]
    for name in ("half.dcm", "half1.dcm", "half2.dcm", "half3.dcm"):
        write(os.path.join(folder, name), ROWS, COLUMNS, spacing=["0.5", "0.5"])
    write(os.path.join(folder, "plain.dcm"), ROWS, COLUMNS)
    write(os.path.join(folder, "two_regions.dcm"), ROWS, COLUMNS, regions=[
        region([0, 0, 127, 63], [3, 3]),
        region([128, 0, 255, 63], [3, 3]),
    ])
    write(os.path.join(folder, "unsuitable.dcm"), ROWS, COLUMNS, regions=[
        region([0, 0, 63, 63], [3, 3], spatial_format=2),
        region([64, 0, 127, 63], [3, 0]),
        region([128, 0, 255, 63], [4, 4]),
    ])


if __name__ == "__main__":
    main()
