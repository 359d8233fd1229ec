# Prints, for every file of the folders given, the top-level values of the
# string VRs (file meta header and data set) as pydicom decodes them:
#   F <TAB> file name                      a file pydicom reads
#   S <TAB> file name <TAB> reason         a file whose values are not to be compared
#   V <TAB> tag <TAB> VR <TAB> length <TAB> value
# The tag is 8 hexadecimal digits, the length the value's length in bytes in
# the file, the value the decoded text in UTF-8 as hexadecimal digits
# (several values joined by a backslash).  A file that pydicom decodes only
# with a fallback (a warning or a logged warning while decoding) is skipped.
import logging
import os
import sys
import warnings

import pydicom

STRING_VRS = {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN", "SH", "ST", "TM", "UC", "UI", "UR", "UT"}


class Collect(logging.Handler):
    def __init__(self):
        super().__init__(logging.WARNING)
        self.records = []

    def emit(self, record):
        self.records.append(record)


def text_of(value):
    if value is None:
        return ""
    if isinstance(value, (list, pydicom.multival.MultiValue)):
        return "\\".join(text_of(v) for v in value)
    return str(value)


def values(dataset, out):
    for tag in dataset.keys():
        raw = dataset.get_item(tag)
        length = getattr(raw, "length", None)
        element = dataset[tag]
        vr = str(getattr(element.VR, "value", element.VR))
        if vr not in STRING_VRS:
            continue
        if length is None:  # already decoded (the meta header): short values
            length = 0
        out.append("V\t%08X\t%s\t%d\t%s" % (int(tag), vr, length, text_of(element.value).encode("utf-8").hex()))


def main():
    collect = Collect()
    logging.getLogger("pydicom").addHandler(collect)
    logging.getLogger("pydicom").propagate = False
    for folder in sys.argv[1:]:
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            try:
                dataset = pydicom.dcmread(path)
            except Exception:
                continue
            collect.records.clear()
            out = []
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                try:
                    values(dataset.file_meta, out) if hasattr(dataset, "file_meta") else None
                    values(dataset, out)
                except Exception as error:
                    print("S\t%s\t%s" % (path, type(error).__name__))
                    continue
            if caught or collect.records:
                reason = caught[0].message if caught else collect.records[0].getMessage()
                print("S\t%s\t%s" % (path, str(reason).replace("\n", " ").replace("\t", " ")))
                continue
            print("F\t%s" % path)
            for line in out:
                print(line)


main()
