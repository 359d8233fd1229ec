#!/usr/bin/python3
"""Writes dicom/tags/tag_dictionary_data.cpp, the built-in tag dictionary.

Run by hand when one of the data files beside this script changes, and
commit the output:

    /usr/bin/python3 scripts/tag_dictionary/generate_tag_dictionary.py

Inputs:
  tag_groups.txt           the 43 groups with their title keys and titles,
                           ascending
  tag_elements.txt         the element numbers listed under each group
  tag_name_exceptions.txt  names (and two keys) that differ from the standard
  the DICOM data dictionary's names (PS3.6) as pydicom ships them
  DCMTK's dicom.dic and acrnema.dic, as a check that every listed tag exists

The script stops with a message naming the tag on a tag without a name, a
name with a character outside printable ASCII (a TAB excepted) or with the
mark "(Retired)", a group whose
count of entries differs from its line, two equal keys, a name repeated within
a group, or a tag that neither DCMTK dictionary knows.
"""

import argparse
import os
import re
import runpy
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PYDICOM_DICT = "/usr/lib/python3/dist-packages/pydicom/_dicom_dict.py"
DCMTK_DICTS = ["/usr/share/libdcmtk17/dicom.dic", "/usr/share/libdcmtk17/acrnema.dic"]
OUTPUT_NAME = "tag_dictionary_data.cpp"

EXPECTED_GROUPS = 43
EXPECTED_TITLES = 43
EXPECTED_ENTRIES = 1587
# Groups whose entries serve every even group of a range: (listed as, key
# characters, last group of the range).
REPEATING = {0x5000: ("50XX", 0x50FF), 0x6000: ("60XX", 0x60FF)}


class GeneratorError(Exception):
    pass


def tag_text(group, first, last=None):
    if last is not None and last != first:
        return "(%04X,%04X-%04X)" % (group, first, last)
    return "(%04X,%04X)" % (group, first)


def unquote(text, where):
    """The content of a double-quoted text with the escapes \\t, \\" and \\\\."""
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise GeneratorError("%s: text not in double quotes: %s" % (where, text))
    out = []
    body = text[1:-1]
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            if i + 1 >= len(body) or body[i + 1] not in 't"\\':
                raise GeneratorError("%s: unknown escape in %s" % (where, text))
            out.append("\t" if body[i + 1] == "t" else body[i + 1])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def data_lines(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.strip() and not line.startswith("#"):
                yield "%s:%d" % (os.path.basename(path), number), line


def read_groups(path):
    groups = []
    for where, line in data_lines(path):
        m = re.fullmatch(r'([0-9A-F]{2}(?:[0-9A-F]{2}|XX)) (".*")', line)
        if not m:
            raise GeneratorError("%s: bad group line: %s" % (where, line))
        groups.append((m.group(1), unquote(m.group(2), where)))
    return groups


def read_elements(path):
    """{group: (count on the line, [(first, last), ...])} in file order."""
    table = {}
    for where, line in data_lines(path):
        m = re.fullmatch(r"([0-9A-F]{4}) ([0-9]+): (.*)", line)
        if not m:
            raise GeneratorError("%s: bad element line: %s" % (where, line))
        group = int(m.group(1), 16)
        if group in table:
            raise GeneratorError("%s: group %04X listed twice" % (where, group))
        entries = []
        for item in m.group(3).split(", "):
            r = re.fullmatch(r"([0-9A-F]{4})(?:-([0-9A-F]{4}))?", item)
            if not r:
                raise GeneratorError("%s: bad element number %s in group %04X" % (where, item, group))
            first = int(r.group(1), 16)
            last = int(r.group(2), 16) if r.group(2) else first
            if last < first:
                raise GeneratorError("%s: empty range %s" % (where, tag_text(group, first, last)))
            if entries and first <= entries[-1][1]:
                raise GeneratorError("%s: %s out of order or listed twice" % (where, tag_text(group, first, last)))
            entries.append((first, last))
        table[group] = (int(m.group(2)), entries)
    return table


def read_exceptions(path):
    """({(group, first, last): text}, {(group, element): key})."""
    names, keys = {}, {}
    for where, line in data_lines(path):
        m = re.fullmatch(r'(key )?\(([0-9A-F]{4}),([0-9A-F]{4})(?:-([0-9A-F]{4}))?\) (".*")', line)
        if not m:
            raise GeneratorError("%s: bad exception line: %s" % (where, line))
        group, first = int(m.group(2), 16), int(m.group(3), 16)
        last = int(m.group(4), 16) if m.group(4) else first
        text = unquote(m.group(5), where)
        target = keys if m.group(1) else names
        index = (group, first, last)
        if index in target:
            raise GeneratorError("%s: %s listed twice" % (where, tag_text(group, first, last)))
        target[index] = text
    return names, keys


def read_pydicom_names(path):
    """{(group, element): name} of the standard, repeater masks spread over
    the groups 5000 and 6000 and over (0020,31xx)."""
    dictionary = runpy.run_path(path)
    names = {}
    for tag, entry in dictionary["DicomDictionary"].items():
        names[(tag >> 16, tag & 0xFFFF)] = entry[2]
    for mask, entry in dictionary["RepeatersDictionary"].items():
        # 'ggggeeee' with xx standing for any two digits: the lowest tag of
        # the mask stands for the entry listed under it.
        tag = int(mask.replace("x", "0"), 16)
        names.setdefault((tag >> 16, tag & 0xFFFF), entry[2])
    return names


def read_dcmtk_ranges(paths):
    """[(group range, group parity, element range, element parity)] of every
    entry of the DCMTK dictionaries; parity 'e' even, 'o' odd, 'u' any."""
    ranges = []
    part = r"([0-9A-Fa-f]{4})(?:-(?:([ou])-)?([0-9A-Fa-f]{4}))?"
    for path in paths:
        with open(path, encoding="latin-1") as f:
            for line in f:
                m = re.match(r"\(" + part + "," + part + r"\)", line)
                if not m:
                    continue
                g0, gp, g1, e0, ep, e1 = m.groups()
                g0, e0 = int(g0, 16), int(e0, 16)
                g1 = int(g1, 16) if g1 else g0
                e1 = int(e1, 16) if e1 else e0
                ranges.append(((g0, g1), gp or ("e" if g1 != g0 else "u"), (e0, e1), ep or ("e" if e1 != e0 else "u")))
    return ranges


def dcmtk_knows(ranges, group, first, last):
    """Whether an entry holds the tag; an entry listed for a range of element
    numbers needs an entry of DCMTK spanning the same range."""
    def inside(value, bounds, parity):
        if not bounds[0] <= value <= bounds[1]:
            return False
        return parity == "u" or (parity == "e") == (value % 2 == 0)

    if first != last:
        return any(inside(group, g, gp) and e[0] <= first and last <= e[1] for g, gp, e, _ in ranges)
    return any(inside(group, g, gp) and inside(first, e, ep) for g, gp, e, ep in ranges)


def keyword(text):
    out = []
    for c in text:
        if c in "'()":
            continue
        out.append(c.upper() if c.isascii() and c.isalnum() else "_")
    return "".join(out)


def check_text(text, what):
    for c in text:
        if c != "\t" and not (" " <= c <= "~"):
            raise GeneratorError("%s: character %r outside printable ASCII in %r" % (what, c, text))


def build(args):
    groups = read_groups(os.path.join(args.data_dir, "tag_groups.txt"))
    elements = read_elements(os.path.join(args.data_dir, "tag_elements.txt"))
    exception_names, exception_keys = read_exceptions(os.path.join(args.data_dir, "tag_name_exceptions.txt"))
    standard = read_pydicom_names(args.pydicom)
    dcmtk = read_dcmtk_ranges(args.dcmtk)

    if len(groups) != EXPECTED_GROUPS:
        raise GeneratorError("%d groups instead of %d" % (len(groups), EXPECTED_GROUPS))
    titled = sum(1 for _, title in groups if title)
    if titled != EXPECTED_TITLES:
        raise GeneratorError("%d group titles instead of %d" % (titled, EXPECTED_TITLES))

    # Each group row of the table and the group its elements are listed under.
    rows = []
    for chars, title in groups:
        check_text(title, "title of group " + chars)
        listed = int(chars.replace("XX", "00"), 16)
        if chars.endswith("XX") and listed not in REPEATING:
            raise GeneratorError("group %s: no such repeating range" % chars)
        if listed not in elements:
            raise GeneratorError("group %s has no element line" % chars)
        last = REPEATING[listed][1] if listed in REPEATING else listed
        rows.append((listed, last, "STR_TAG_GROUP" + chars, title))
    for before, after in zip(rows, rows[1:]):
        if after[0] <= before[1]:
            raise GeneratorError("group table: %s is not above %s" % (after[2], before[2]))
    for group in elements:
        if group not in {row[0] for row in rows}:
            raise GeneratorError("group %04X has elements but no row in the group table" % group)

    used_names, used_keys = set(), set()
    seen_keys = {}
    entries = {}
    total = 0
    for group, (count, ranges) in elements.items():
        if len(ranges) != count:
            raise GeneratorError("group %04X lists %d entries, its line says %d" % (group, len(ranges), count))
        texts_in_group = {}
        out = []
        for first, last in ranges:
            tag = tag_text(group, first, last)
            index = (group, first, last)
            if index in exception_names:
                text = exception_names[index]
                used_names.add(index)
            elif first == last and (group, first) in standard:
                text = standard[(group, first)]
            else:
                raise GeneratorError("%s: no name" % tag)
            check_text(text, tag)
            if "(Retired)" in text:
                raise GeneratorError("%s: name %r carries a retirement mark" % (tag, text))
            if not dcmtk_knows(dcmtk, group, first, last):
                raise GeneratorError("%s: unknown to the DCMTK dictionaries" % tag)
            if text in texts_in_group:
                raise GeneratorError("%s: name %r repeats %s" % (tag, text, texts_in_group[text]))
            texts_in_group[text] = tag
            if index in exception_keys:
                key = exception_keys[index]
                used_keys.add(index)
            else:
                key = "STR_TAG_GROUP%04X_%s" % (group, keyword(text))
            check_text(key, tag + " key")
            if key in seen_keys:
                raise GeneratorError("%s: key %r equals that of %s" % (tag, key, seen_keys[key]))
            seen_keys[key] = tag
            out.append((first, last, key, text))
        entries[group] = out
        total += len(out)
    if total != EXPECTED_ENTRIES:
        raise GeneratorError("%d element entries instead of %d" % (total, EXPECTED_ENTRIES))
    for index in set(exception_names) - used_names:
        raise GeneratorError("%s: exception for a tag that is not listed" % tag_text(*index))
    for index in set(exception_keys) - used_keys:
        raise GeneratorError("%s: key for a tag that is not listed" % tag_text(*index))
    return rows, entries


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t") + '"'


def render(rows, entries):
    lines = [
        "// Generated by scripts/tag_dictionary/generate_tag_dictionary.py from the",
        "// data files beside it; do not edit.  Regenerate and commit instead.",
        "",
        '#include "dicom/tags/tag_dictionary_data.h"',
        "",
        "namespace vemi::tag_dictionary_data {",
        "namespace {",
        "",
    ]
    for group in sorted(entries):
        lines.append("constexpr element_entry group_%04X[] = {" % group)
        for first, last, key, text in entries[group]:
            lines.append("    {0x%04X, 0x%04X, %s, %s}," % (first, last, c_string(key), c_string(text)))
        lines.append("};")
        lines.append("")
    lines.append("constexpr group_entry group_rows[] = {")
    for listed, last, key, title in rows:
        lines.append("    {0x%04X, 0x%04X, %s, %s, group_%04X}," % (listed, last, c_string(key), c_string(title), listed))
    lines.append("};")
    lines.append("")
    lines.append("} // namespace")
    lines.append("")
    lines.append("std::span<const group_entry> groups()")
    lines.append("{")
    lines.append("    return group_rows;")
    lines.append("}")
    lines.append("")
    lines.append("} // namespace vemi::tag_dictionary_data")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output-dir", default=os.path.join(ROOT, "dicom", "tags"),
                        help="folder that receives %s (default: dicom/tags)" % OUTPUT_NAME)
    parser.add_argument("--data-dir", default=HERE, help="folder of the three data files (default: beside this script)")
    parser.add_argument("--pydicom", default=PYDICOM_DICT, help="pydicom's _dicom_dict.py")
    parser.add_argument("--dcmtk", nargs="+", default=DCMTK_DICTS, help="DCMTK's dicom.dic and acrnema.dic")
    args = parser.parse_args()
    try:
        rows, entries = build(args)
    except (GeneratorError, OSError) as error:
        print("generate_tag_dictionary: %s" % error, file=sys.stderr)
        return 1
    with open(os.path.join(args.output_dir, OUTPUT_NAME), "w", encoding="ascii", newline="\n") as f:
        f.write(render(rows, entries))
    return 0


if __name__ == "__main__":
    sys.exit(main())
