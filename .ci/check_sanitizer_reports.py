#!/usr/bin/env python3
"""Checks the AddressSanitizer reports of the CI's sanitizer pass.

Usage: check_sanitizer_reports.py SUPPRESSIONS REPORT_FOLDER

Every report file in REPORT_FOLDER (ASAN_OPTIONS log_path) may hold several
reports.  A report is accepted when its kind and one function of its stack
match a line "<kind>:<function>" of SUPPRESSIONS; every other report is
printed and makes the exit status 1.
"""
import pathlib
import re
import sys

HEADER = re.compile(r"ERROR: (?:AddressSanitizer|LeakSanitizer): ([\w-]+)")


def read_suppressions(path):
    rules = []
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            kind, _, function = line.partition(":")
            rules.append((kind.strip(), function.strip()))
    return rules


def split_reports(text):
    reports = []
    current = None
    for line in text.splitlines():
        if "ERROR: AddressSanitizer" in line or "ERROR: LeakSanitizer" in line:
            current = [line]
            reports.append(current)
        elif current is not None:
            current.append(line)
    return reports


def accepted(report, rules):
    match = HEADER.search(report[0])
    kind = match.group(1) if match else ""
    frames = [line for line in report if re.match(r"\s+#\d+ ", line)]
    # The stack of the report itself, up to the first blank line.
    return any(kind == rule_kind and any(f" in {function}(" in frame or f" in {function} " in frame
                                         for frame in frames)
               for rule_kind, function in rules)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    rules = read_suppressions(sys.argv[1])
    folder = pathlib.Path(sys.argv[2])
    failures = 0
    accepted_count = 0
    for path in sorted(folder.glob("*")):
        if not path.is_file():
            continue
        for report in split_reports(path.read_text(encoding="utf-8", errors="replace")):
            if accepted(report, rules):
                accepted_count += 1
                continue
            failures += 1
            print(f"== {path.name}")
            print("\n".join(report[:60]))
    print(f"sanitizer reports: {accepted_count} accepted, {failures} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
