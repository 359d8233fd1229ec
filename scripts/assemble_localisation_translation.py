#!/usr/bin/env python3
"""Assembles and checks a translated localisation block.

Run by hand from the repository root:

    python3 scripts/assemble_localisation_translation.py LANGUAGE SOURCE...

LANGUAGE is "french" or "japanese"; each SOURCE is a working file of
translations, one "KEY;text" a line.  A line "@PREFIX" makes the following
keys relative ("TITLE;..." after "@PREF_CF" is "PREF_CF_TITLE"); a lone "@"
ends that.  Lines starting with "#" are comments.

Every text is checked against the English block: the key must exist, the
format conversions ("%d", "%s", "%0.3lf", "%1%", "%%") must be the same in
number, order and type, and the line breaks (backslash-n) as many.  With
every key translated, resources/l10n/LANGUAGE.txt is written in the key
order of resources/l10n/keys.txt; otherwise the missing keys are listed and
nothing is written (unless --partial).
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
L10N = os.path.join(ROOT, "resources", "l10n")
CONVERSION = re.compile(
    r"%(?:\d+%|[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|z|j|t|I64)?[diouxXeEfFgGaAcspn%])")


def unescape(text):
    """The text as the program shows it (the block's own escapes undone)."""
    final_semicolon = text.endswith(";")
    if text.startswith('"'):
        end = len(text) - 1 if final_semicolon else len(text)
        if len(text) == 1 or end <= 1 or text[end - 1] != '"':
            return ""
        text = text[1:end - 1]
    elif final_semicolon:
        text = text[:-1]
    text = re.sub('"{2,}', '"', text)
    return text.replace("\\n", "\n")


def block_text(text):
    if text.startswith('"') or text.endswith(";") or '""' in text:
        return '"' + text.replace('"', '""') + '"'
    return text


def read_block(path):
    data = open(path, encoding="utf-8").read().replace("\n", "")
    entries = {}
    for entry in data.split("~~"):
        if ";" in entry:
            key, _, text = entry.partition(";")
            entries[key] = unescape(text)
    return entries


def read_sources(paths):
    texts = {}
    errors = []
    for path in paths:
        prefix = ""
        for number, line in enumerate(open(path, encoding="utf-8").read().split("\n"), 1):
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("@"):
                prefix = line[1:].strip()
                continue
            key, sep, text = line.partition(";")
            if not sep:
                errors.append("%s:%d: no ';'" % (path, number))
                continue
            key = prefix + "_" + key if prefix else key
            if key in texts:
                errors.append("%s:%d: %s given twice" % (path, number, key))
            texts[key] = text
    return texts, errors


def main():
    args = sys.argv[1:]
    partial = "--partial" in args
    args = [a for a in args if a != "--partial"]
    language, sources = args[0], args[1:]
    keys = open(os.path.join(L10N, "keys.txt"), encoding="utf-8").read().split()
    english = read_block(os.path.join(L10N, "english.txt"))
    texts, errors = read_sources(sources)

    for key, text in texts.items():
        if key not in english:
            errors.append("unknown key %s" % key)
            continue
        if "~~" in text or not text.strip():
            errors.append("%s: empty text or '~~'" % key)
        shown = text.replace("\\n", "\n")
        if CONVERSION.findall(shown) != CONVERSION.findall(english[key]):
            errors.append("%s: conversions %s, English %s" % (
                key, CONVERSION.findall(shown), CONVERSION.findall(english[key])))
        if shown.count("\n") != english[key].count("\n"):
            errors.append("%s: %d line breaks, English %d" % (
                key, shown.count("\n"), english[key].count("\n")))

    missing = [k for k in keys if k not in texts]
    for e in errors:
        print("ERROR", e)
    print("%s: %d of %d keys translated, %d errors" % (language, len(keys) - len(missing), len(keys), len(errors)))
    if errors:
        return 1
    if missing and not partial:
        print("missing:", " ".join(missing[:40]), "..." if len(missing) > 40 else "")
        return 1
    with open(os.path.join(L10N, language + ".txt"), "w", encoding="utf-8") as f:
        f.write("~~\n")
        for key in keys:
            if key in texts:
                f.write("%s;%s~~\n" % (key, block_text(texts[key])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
