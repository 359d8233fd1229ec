"""Writes the folder of the database view's real-file test and a JSON of
what the studies list must show.

Usage: write_view_studies.py FOLDER JSON

The studies come from pydicom's own character-set samples, read where
pydicom keeps them: a Latin-1 study ("Müller^Zoë", ISO_IR 100) in series 1,
2 and 10 made from chrFren.dcm, the UTF-8 study of chrX1.dcm (ISO_IR 192)
and the Japanese study of chrH31.dcm (ISO 2022 IR 87, three name groups).
The JSON holds, decoded by pydicom from the files written:
  "studies": one object per study with its cells ("uid", "pid", "name",
             "desc", "accnum", "series", "images");
  "filters": for each name filter text, the study uids whose name matches
             it as a contains pattern, case-folded, on any name group;
  "name_order": the study uids by display name in code point order.
"""
import copy
import fnmatch
import json
import os
import sys

import pydicom
from pydicom.uid import generate_uid

SAMPLES = "/usr/lib/python3/dist-packages/pydicom/data/charset_files"

folder, json_path = sys.argv[1], sys.argv[2]
os.makedirs(folder, exist_ok=True)


def renew(ds, study_uid=None, series_uid=None):
    sop = generate_uid()
    ds.SOPInstanceUID = sop
    ds.file_meta.MediaStorageSOPInstanceUID = sop
    if study_uid:
        ds.StudyInstanceUID = study_uid
    if series_uid:
        ds.SeriesInstanceUID = series_uid


written = []

# Latin-1: one image in each of series 1, 2 and 10.
french = pydicom.dcmread(os.path.join(SAMPLES, "chrFren.dcm"))
latin_study = generate_uid()
for number in (1, 2, 10):
    ds = copy.deepcopy(french)
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.PatientName = "Müller^Zoë"
    ds.PatientID = "LATIN1"
    ds.StudyDescription = "Schädel"
    ds.AccessionNumber = "ACC-LAT"
    ds.SeriesNumber = number
    renew(ds, latin_study, generate_uid())
    path = os.path.join(folder, "latin_%d.dcm" % number)
    ds.save_as(path)
    written.append(path)

# UTF-8 and ISO 2022 Japanese, each kept as pydicom ships it but for new
# instance UIDs.
for name, sample in (("utf8.dcm", "chrX1.dcm"), ("japanese.dcm", "chrH31.dcm")):
    ds = pydicom.dcmread(os.path.join(SAMPLES, sample))
    renew(ds)
    path = os.path.join(folder, name)
    ds.save_as(path)
    written.append(path)


def display_name(value):
    groups = str(value).split("=")
    shown = [" ".join(c for c in g.split("^") if c) for g in groups]
    out = shown[0] if shown else ""
    for text in shown[1:3]:
        if text:
            out += " = " + text
    return out


studies = {}
groups_of = {}
for path in written:
    ds = pydicom.dcmread(path)
    uid = str(ds.StudyInstanceUID)
    study = studies.setdefault(uid, {
        "uid": uid,
        "pid": str(ds.get("PatientID", "")),
        "name": display_name(ds.PatientName),
        "desc": str(ds.get("StudyDescription", "")),
        "accnum": str(ds.get("AccessionNumber", "")),
        "series": set(),
        "images": 0,
    })
    study["series"].add(str(ds.SeriesInstanceUID))
    study["images"] += 1
    groups_of[uid] = str(ds.PatientName).split("=")

for study in studies.values():
    study["series"] = len(study["series"])


def matches(text, groups):
    pattern = "*" + text.upper() + "*"
    return any(fnmatch.fnmatchcase(g.upper(), pattern) for g in groups)


filters = {}
for text in ("müller", "ZOË", "zoe", "山田", "やまだ", "tarou", "wang", "東", "a", "nobody"):
    filters[text] = sorted(uid for uid, groups in groups_of.items() if matches(text, groups))

order = [s["uid"] for s in sorted(studies.values(), key=lambda s: s["name"])]

with open(json_path, "w", encoding="utf-8") as out:
    json.dump({"studies": list(studies.values()), "filters": filters, "name_order": order}, out,
              ensure_ascii=False)
