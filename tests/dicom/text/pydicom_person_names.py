# Prints, for every file of pydicom's charset_files folder, the first person
# name (Patient's Name where there is one) as pydicom decodes it:
#   file <TAB> sequence path <TAB> tag <TAB> alphabetic <TAB> ideographic <TAB> phonetic
# The sequence path is a comma-separated list of sequence tags (first item of
# each); the tag and the sequence tags are 8 hexadecimal digits.
import glob
import os
import sys

import pydicom


def find_name(dataset, path, wanted):
    for element in dataset:
        if element.VR == "PN" and wanted(element.tag) and element.value not in (None, ""):
            return path, element
    for element in dataset:
        if element.VR == "SQ" and len(element.value) > 0:
            found = find_name(element.value[0], path + ["%08X" % element.tag], wanted)
            if found:
                return found
    return None


def main():
    folder = sys.argv[1]
    for name in sorted(glob.glob(os.path.join(folder, "*.dcm"))):
        dataset = pydicom.dcmread(name)
        found = find_name(dataset, [], lambda tag: tag == 0x00100010) or find_name(
            dataset, [], lambda tag: True)
        if not found:
            continue
        path, element = found
        groups = list(element.value.components) + ["", "", ""]
        print("\t".join([os.path.basename(name), ",".join(path), "%08X" % element.tag] + groups[:3]))


main()
