#!/usr/bin/python3
"""Prints what the 2D export tests check of each capture given, as one line
"name key=value|key=value|..." a file; values are the stored texts."""
import os
import sys

import pydicom

KEYS = ("SOPClassUID", "SOPInstanceUID", "SeriesInstanceUID", "StudyInstanceUID", "PatientID",
        "PatientName", "Modality", "ConversionType", "SecondaryCaptureDeviceID",
        "SecondaryCaptureDeviceManufacturer", "SecondaryCaptureDeviceManufacturerModelName",
        "SoftwareVersions", "SecondaryCaptureDeviceSoftwareVersions", "ImageType",
        "PhotometricInterpretation", "Rows", "Columns", "BitsAllocated", "BitsStored", "HighBit",
        "PixelRepresentation", "SamplesPerPixel", "PlanarConfiguration", "RescaleIntercept",
        "RescaleSlope", "WindowCenter", "WindowWidth", "ImageOrientationPatient",
        "ImagePositionPatient", "PixelSpacing", "RedPaletteColorLookupTableDescriptor")


def text(element):
    value = element.value
    if isinstance(value, (list, pydicom.multival.MultiValue)):
        return "\\".join(str(v.original_string if hasattr(v, "original_string") else v) for v in value)
    if hasattr(value, "original_string"):
        return str(value.original_string)
    return str(value)


for path in sys.argv[1:]:
    ds = pydicom.dcmread(path)
    fields = ["TransferSyntax=" + str(ds.file_meta.TransferSyntaxUID)]
    for key in KEYS:
        if key in ds:
            fields.append(key + "=" + text(ds[key]))
    if "PixelData" in ds:
        fields.append("PixelBytes=" + ds.PixelData[:8].hex())
        fields.append("PixelLength=" + str(len(ds.PixelData)))
    print(os.path.basename(os.path.dirname(path)) + "/" + os.path.basename(path) + " " + "|".join(fields))
