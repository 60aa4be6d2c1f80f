#!/usr/bin/env python3
"""Runs the examples of the manual page as shown and compares what they print.

Usage: man_examples.py MANPAGE EXAMPLES_DIR COMMAND [EMULATOR [ARG...]]

Each example block (.EX to .EE) is a shell session: a line "$ COMMAND" is run by sh (with the
lines of a here-document up to its terminator), and the lines after it, up to the next command,
are what it must print on standard output. All blocks share one working directory holding a
copy of template.svg, and find COMMAND on PATH under its file name (svgfill or svgfill-merge),
through the emulator when one is given.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The roff escapes the page uses inside examples, and their text.
ESCAPES = {r"\-": "-", r"\(dq": '"', r"\(aq": "'", r"\e": "\\", r"\&": ""}


def unescape(line):
    return re.sub(r"\\\(..|\\.", lambda m: ESCAPES.get(m.group(0), m.group(0)), line)


def blocks(page):
    """The example blocks, each a list of (command, expected output) pairs."""
    result, lines = [], None
    for raw in page.splitlines():
        if raw.startswith(".EX"):
            lines = []
        elif raw.startswith(".EE"):
            result.append(session(lines))
            lines = None
        elif lines is not None:
            lines.append(unescape(raw))
    return result


def session(lines):
    steps, i = [], 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            raise ValueError("example line outside a command's output: %r" % lines[i])
        command = lines[i][2:]
        i += 1
        heredoc = re.search(r"<<\s*'?(\w+)'?", command)
        if heredoc:
            end = lines.index(heredoc.group(1), i)
            command += "\n" + "\n".join(lines[i:end + 1])
            i = end + 1
        start = i
        while i < len(lines) and not lines[i].startswith("$ "):
            i += 1
        output = "".join(line + "\n" for line in lines[start:i])
        steps.append((command, output))
    return steps


def main():
    page_path, examples, svgfill = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    emulator = sys.argv[4:]
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    workdir = tempfile.mkdtemp(prefix="svgfill-man-")
    failures = count = 0
    try:
        bindir = os.path.join(workdir, "bin")
        os.mkdir(bindir)
        wrapper = os.path.join(bindir, os.path.basename(svgfill))
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nexec %s \"$@\"\n" % " ".join(
                "'%s'" % arg for arg in emulator + [svgfill]))
        os.chmod(wrapper, 0o755)
        rundir = os.path.join(workdir, "run")
        os.mkdir(rundir)
        shutil.copy(os.path.join(examples, "template.svg"), rundir)
        env = dict(os.environ, PATH=bindir + os.pathsep + os.environ.get("PATH", ""))
        for steps in blocks(page):
            for command, expected in steps:
                count += 1
                proc = subprocess.run(["sh", "-c", command], cwd=rundir, env=env,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      stdin=subprocess.DEVNULL,
                                      timeout=60)
                actual = proc.stdout.decode("utf-8", "replace")
                if actual == expected:
                    print("ok   %s" % command.splitlines()[0])
                else:
                    failures += 1
                    print("FAIL %s\n  printed  %r\n  expected %r\n  stderr   %r" % (
                        command.splitlines()[0], actual, expected, proc.stderr[:300]))
    finally:
        shutil.rmtree(workdir)
    if count == 0:
        print("FAIL the page has no examples")
        failures += 1
    print("%d passed, %d failed" % (count - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
