#!/usr/bin/env python3
"""Checks that svgfill-merge --help and its manual page list the same options.

Usage: help_options.py SVGFILL_MERGE MANUAL_PAGE [EMULATOR [ARG...]]

The help's options are the words starting with "-" at the start of its indented lines; the
manual page's are those of the tagged paragraphs (the line after each .TP).
"""
import re
import subprocess
import sys


def help_options(command):
    text = subprocess.run(command + ["--help"], capture_output=True, check=True, text=True).stdout
    found = set()
    for line in text.splitlines():
        match = re.match(r"^  (-\w)?(?:, )?(--[\w-]+)?", line)
        if match:
            found.update(o for o in match.groups() if o)
    return found


def man_options(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    found = set()
    for before, line in zip(lines, lines[1:]):
        if before not in (".TP", ".TQ"):  # .TQ: a further option of the same entry
            continue
        for option in re.findall(r"\\-(\\-[\w\\-]+|\w\b)", line):
            found.add("-" + option.replace("\\-", "-"))
    return found


def main():
    command = sys.argv[3:] + [sys.argv[1]]
    in_help, in_man = help_options(command), man_options(sys.argv[2])
    if not in_help:
        print("FAIL: no option found in --help")
        return 1
    status = 0
    for name, only in (("--help only", in_help - in_man), ("the manual page only", in_man - in_help)):
        if only:
            print("FAIL: in %s: %s" % (name, " ".join(sorted(only))))
            status = 1
    print("%d passed, %d failed" % (1 - status, status))
    return status


if __name__ == "__main__":
    sys.exit(main())
