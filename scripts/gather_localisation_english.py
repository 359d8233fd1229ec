#!/usr/bin/env python3
"""Gathers the English texts of the built-in localisation keys.

Run by hand (not at build time) from the repository root:

    python3 scripts/gather_localisation_english.py DESIGN_DIR

DESIGN_DIR is the folder of the product's design documents (Markdown).  The
script reads every .md file in it:

* the complete key list (the section of built-in localisation keys: one line
  per family, its keys in the order of the English block);
* every English text the documents quote for a key: `"KEY" (English "...")`,
  `"KEY", English "..."`, `"KEY" (English: ...)`, `"KEY" ("...")`,
  `"KEY" "..."`, `"KEY", "..."`, table rows `| "KEY" | "..." |`, and a
  list of keys followed by `(English "a", "b", ...)`;

and writes

* resources/l10n/keys.txt      - every key, one a line, in block order;
* resources/l10n/english.txt   - the English block, one entry a line;
* scripts/localisation/english_quoted.tsv - KEY<TAB>quoted text<TAB>where
  (document number:line and the form it was read in), for every key whose
  text comes from the documents;
* scripts/localisation/english_written.txt - the keys whose English text we
  wrote ourselves (no document quotes one); their texts are taken from
  scripts/localisation/english_written_texts.txt (KEY;text lines, hand-kept).

Quoted texts are kept exactly as they stand (typos included).  When the
documents quote different texts for one key, the strongest form wins (an
explicit "English" marker over a plain quotation over a bare table cell),
then the first one met; the conflicts are printed so a person can look.
"""

import collections
import glob
import os
import re
import sys

if len(sys.argv) != 2:
    sys.exit("usage: gather_localisation_english.py DESIGN_DIR")
DOCS = sys.argv[1]
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "l10n")
# The script's own notes (never compiled into the program).
NOTES = os.path.join(ROOT, "scripts", "localisation")

# Keys that the windows and messages of the documents look up but that the
# key list lacks; they are added after the family they belong to.
ADDED_KEYS = {
    "DB_EDIT": [
        "ATTACH_SELECT_SERIES_STATIC_PID",
        "ATTACH_SELECT_SERIES_STATIC_NAME",
        "ATTACH_SELECT_SERIES_STATIC_STUDYID",
        "ATTACH_SELECT_SERIES_STATIC_ACCNUM",
        "ATTACH_SELECT_SERIES_STATIC_DESC",
    ],
    "DIAL_VIEWTYPE": [
        "2D_WIDGET_SYNC_TOOLTIP",
        "2D_WIDGET_TILING_MATRIX",
    ],
}

# Hand-made choices where the documents quote more than one text for a key:
# KEY -> the text kept.  Filled after reading the conflicts the script prints.
CHOSEN = {
    # One document gives the two lines in words, the other as one text.
    "PREF_ANNOTATION_CONFIRM_CANCEL":
        "This set has been modified.\\nDo you want to save the modifications?",
    # Quoted as 'Protocols -  (with a trailing blank)'.
    "PG_VIEWER_TOOLBAR_WIDGET_HP_MENU_SITE": "Protocols - ",
    # Quoted in running text, in forms the patterns above do not read.
    "DIAL_REPORT_ERROR_MSG_CONNECT": "Failed to connect to the source.",
    "DIAL_REPORT_ERROR_MSG_TEMPLATE": "The report template does not exist.",
    "DB_DELETE_PROGRESS_TITLE": "Delete entities",
    "DB_EXPORT_FORMAT_MPEG": "MPG or MP4 for movie transfer syntaxes",
    "DB_VTDEF_STATUS_TOO_MUCH":
        "Cannot refresh the list (too many studies displayed). Refresh manually if necessary.",
    "PREF_USER_MAIN_TITLE": "User Preferences",
    "PREF_USER_MAIN_TITLE_LOCAL": "Local computer",
    "VIEWTYPE_2D_MENU_IMAGE_WL_MANUALLY": "Set Manually",
    "DB_EDIT_PATIENT_ERR_NAME_GRP2":
        "The ideogram group of the person's name exceed 64 characters\\n(including component delimiters).",
    "DB_EDIT_PATIENT_ERR_NAME_GRP3":
        "The phonetic group of the person's name exceed 64 characters\\n(including component delimiters).",
}
for _i, _t in enumerate(["Single viewer", "Two viewers", "Three viewers",
                         "Four viewers", "Five viewers", "Six viewers"], 1):
    CHOSEN["PREF_HP_LAYOUT_INFO_VIEW%d" % _i] = _t

# Ranges quoted by their first and last entries ("Newest date, Second newest
# date ... Ninth newest date"); the entries between follow the same wording.
RANGE_WRITTEN = set()
_ORDINALS = ["", "Second ", "Third ", "Fourth ", "Fifth ", "Sixth ",
             "Seventh ", "Eighth ", "Ninth "]
for _suffix, _first, _rest in [("DATE", "Newest date", "newest date"),
                               ("OLD_DATE", "Oldest date", "oldest date"),
                               ("SRNUM", "Highest Series number", "highest Series number"),
                               ("LOW_SRNUM", "Lowest Series number", "lowest Series number"),
                               ("ACCNUM", "Highest accession number", "highest accession number"),
                               ("LOW_ACCNUM", "Lowest accession number", "lowest accession number")]:
    for _i in range(1, 10):
        CHOSEN["DIAL_VIEWTYPE_2D_HP_COMBO_%d_%s" % (_i, _suffix)] = \
            _first if _i == 1 else _ORDINALS[_i - 1] + _rest
        if _i not in (1, 9):
            RANGE_WRITTEN.add("DIAL_VIEWTYPE_2D_HP_COMBO_%d_%s" % (_i, _suffix))

KEY_RX = r'[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+|GEN_[A-Z]+'


def read_key_list():
    lines = []
    for path in sorted(glob.glob(os.path.join(DOCS, "*.md"))):
        lines += open(path, encoding="utf-8").read().split("\n")
    start = next(i for i, l in enumerate(lines)
                 if l.startswith("# ") and l.endswith("Built-in localisation keys"))
    keys = []
    for line in lines[start + 1:]:
        if line.startswith("# "):
            break
        m = re.match(r"- ([A-Z0-9_]+) \((\d+) keys\): (.*)\.$", line)
        if m:
            family, count, rest = m.groups()
            items = [x.strip() for x in rest.split(",")]
            if len(items) != int(count):
                sys.exit("family %s: %s keys announced, %d listed" % (family, count, len(items)))
            keys += [family + "_" + x for x in items]
            keys += [family + "_" + x for x in ADDED_KEYS.get(family, [])]
            continue
        m = re.match(r"- ([A-Z0-9_]+) \(one key\)\.$", line)
        if m:
            keys.append(m.group(1))
    if len(keys) != len(set(keys)):
        sys.exit("duplicate keys in the list")
    return keys


def looks_like_key(s):
    return re.fullmatch(KEY_RX, s) is not None


# Patterns tried right after a quoted key, strongest first (rank 0 best).
AFTER = [
    # ("first line", a line break, "second", two line breaks, "third")
    (0, re.compile(r'\s*\(("[^"]*"(?:, (?:a line break|two line breaks), "[^"]*")+)\)')),
    # "first line" and, on a new line, "second line"
    (1, re.compile(r'\s*(?:\| |\()"([^"]*)" and, on a (?:new|second) line, "([^"]*)"')),
    (0, re.compile(r'\s*[,(]?\s*\(?English "((?:[^"]|"")*)"')),
    (0, re.compile(r'\s*\(English: ([^)]*)\)')),
    (1, re.compile(r'\s*\("((?:[^"]|"")*)"(?: in English)?\)')),
    (1, re.compile(r'\s*\("((?:[^"]|"")*)"')),
    (2, re.compile(r' \| "((?:[^"]|"")*)" \|')),
    (2, re.compile(r'(?: |, |; )"((?:[^"]|"")*)"')),
    (3, re.compile(r' \(([A-Z](?:[^()"]|\([^()"]*\))*?)\)')),
    (3, re.compile(r' \| ([A-Z0-9][^|`"]*?) \|')),
    # inside a parenthesis: ("KEY", Text) or a menu line "ID", "KEY", Text
    (4, re.compile(r', ([A-Z][^",;|()]*?(?: \([^()"]*\))?)(?:\)|, opens|$)')),
]

LIST_RX = re.compile(r'((?:"(?:%s)", )+"(?:%s)"),? \(?English ((?:"[^"]*"(?:, )?)+)' % (KEY_RX, KEY_RX))


def gather(keyset):
    found = collections.defaultdict(list)   # key -> [(rank, text, where)]
    files = sorted(glob.glob(os.path.join(DOCS, "*.md")))
    for path in files:
        name = os.path.splitext(os.path.basename(path))[0].split("-")[-1]
        text = open(path, encoding="utf-8").read()
        in_lists = set()
        for m in LIST_RX.finditer(text):
            ks = re.findall(r'"([^"]*)"', m.group(1))
            ts = re.findall(r'"([^"]*)"', m.group(2))
            if len(ks) == len(ts):
                line = text.count("\n", 0, m.start()) + 1
                for k, t in zip(ks, ts):
                    found[k].append((0, t, "%s:%d" % (name, line)))
                in_lists.update(range(m.start(), m.end()))
        for m in re.finditer(r'["`](%s)["`]' % KEY_RX, text):
            key = m.group(1)
            if key not in keyset or m.start() in in_lists:
                continue
            rest = text[m.end():m.end() + 600].split("\n")[0]
            for rank, rx in AFTER:
                t = rx.match(rest)
                if not t:
                    continue
                if t.re is AFTER[0][1]:
                    value = re.sub(r'", a line break, "', "\\\\n", t.group(1))
                    value = re.sub(r'", two line breaks, "', "\\\\n\\\\n", value)[1:-1]
                else:
                    value = "\\n".join(g for g in t.groups() if g is not None)
                if looks_like_key(value) or not re.search(r"[A-Za-z]", value):
                    continue
                if rank >= 3 and (" ... " in value or "'s " in value or re.search(r"\b[A-Z][a-z]+s? \d+\.\d+", value)):
                    continue
                line = text.count("\n", 0, m.start()) + 1
                found[key].append((rank, value, "%s:%d" % (name, line)))
                break
    return found


def choose(found):
    chosen = {}
    conflicts = []
    for key, cands in found.items():
        best = min(c[0] for c in cands)
        top = [c for c in cands if c[0] == best]
        texts = []
        for c in top:
            if c[1] not in texts:
                texts.append(c[1])
        if key in CHOSEN:
            chosen[key] = (CHOSEN[key], "by hand")
        else:
            chosen[key] = (top[0][1], "%s form %d" % (top[0][2], best))
        if len(set(c[1] for c in cands)) > 1:
            conflicts.append((key, cands))
    return chosen, conflicts


def block_text(text):
    """The text as an entry of a block: quoted when the loader would
    otherwise change it (a leading double quote, a final semicolon, a
    doubled double quote)."""
    if "~~" in text:
        sys.exit("a text holds ~~: %r" % text)
    if text.startswith('"') or text.endswith(";") or '""' in text:
        return '"' + text.replace('"', '""') + '"'
    return text


def read_written():
    path = os.path.join(NOTES, "english_written_texts.txt")
    written = {}
    if os.path.exists(path):
        for line in open(path, encoding="utf-8").read().split("\n"):
            if line.strip() and not line.startswith("#"):
                k, _, t = line.partition(";")
                written[k] = t
    return written


def main():
    keys = read_key_list()
    keyset = set(keys)
    found = gather(keyset)
    chosen, conflicts = choose(found)
    written = read_written()

    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "keys.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(keys) + "\n")

    missing = []
    entries = []
    quoted_rows = []
    written_keys = []
    for key in CHOSEN:
        if key not in chosen:
            chosen[key] = (CHOSEN[key], "by hand")
    for key in keys:
        if key in RANGE_WRITTEN:
            text = chosen[key][0]
            written_keys.append(key)
        elif key in chosen:
            text, where = chosen[key]
            quoted_rows.append("%s\t%s\t%s" % (key, text, where))
        elif key in written:
            text = written[key]
            written_keys.append(key)
        else:
            missing.append(key)
            continue
        entries.append("%s;%s~~" % (key, block_text(text)))

    with open(os.path.join(NOTES, "english_quoted.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(quoted_rows) + "\n")
    with open(os.path.join(NOTES, "english_written.txt"), "w", encoding="utf-8") as f:
        f.write("# Keys whose English text no document quotes; the text is ours.\n")
        f.write("\n".join(written_keys) + "\n")
    with open(os.path.join(OUT, "english.txt"), "w", encoding="utf-8") as f:
        f.write("~~\n" + "\n".join(entries) + "\n")

    print("keys %d, quoted %d, written %d, without text %d" %
          (len(keys), len(quoted_rows), len(written_keys), len(missing)))
    for key, cands in conflicts:
        print("CONFLICT %s:" % key)
        for rank, text, where in cands:
            print("    %d %-20s %r" % (rank, where, text))
    if missing:
        with open("/tmp/l10n_missing.txt", "w", encoding="utf-8") as f:
            f.write("\n".join(missing) + "\n")
        print("keys without text listed in /tmp/l10n_missing.txt")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
