#!/usr/bin/env python3
"""Runs the built svgfill command on files and compares, for each case, standard output, the
first line of standard error and the exit status.

Usage: run_cases.py SVGFILL EXAMPLES_DIR [EMULATOR [ARG...]]

With an emulator (for a cross build, say qemu-aarch64 -L SYSROOT), every run of SVGFILL goes
through it.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

DECL = b'<?xml version="1.0"?>'

# Drawings in other encodings, with non-ASCII labels and text; the written text is UTF-8.
NS = (b' xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"'
      b' xmlns="http://www.w3.org/2000/svg" xmlns:svg="http://www.w3.org/2000/svg"')
WINDOWS_1252_DRAWING = (
    b'<?xml version="1.0" encoding="windows-1252"?>\n<svg' + NS + b'>\n'
    b'<g inkscape:label="Caf\xe9 \x80"><text inkscape:label="foo">na\xefve \x93q\x94</text></g>\n'
    b'<svg:text inkscape:label="\xc9t\xe9">\xe0</svg:text></svg>')
WINDOWS_1252_FILLED = (
    b'<?xml version="1.0" encoding="UTF-8"?>\n<svg' + NS + b'>\n'
    b'<g inkscape:label="Caf\xc3\xa9 \xe2\x82\xac"><bar inkscape:label="foo">na\xc3\xafve '
    b'\xe2\x80\x9cq\xe2\x80\x9d</bar></g>\n'
    b'<svg:text inkscape:label="\xc3\x89t\xc3\xa9">\xc3\xa0</svg:text></svg>\n')
# 日本語 and 図形 in Shift_JIS, then in UTF-8.
SHIFT_JIS_DRAWING = (
    b'<?xml version="1.0" encoding="Shift_JIS"?>\n<svg' + NS + b'>'
    b'<g inkscape:label="\x90\x7d\x8c\x60"><text inkscape:label="foo">\x93\xfa\x96\x7b\x8c\xea'
    b'</text></g></svg>')
SHIFT_JIS_FILLED = (
    b'<?xml version="1.0" encoding="UTF-8"?>\n<svg' + NS + b'>'
    b'<g inkscape:label="\xe5\x9b\xb3\xe5\xbd\xa2"><bar inkscape:label="foo">'
    b'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e</bar></g></svg>\n')


def cases(examples):
    with open(os.path.join(examples, "template.svg"), "rb") as f:
        template = f.read()
    with open(os.path.join(examples, "template.filled.svg"), "rb") as f:
        template_filled = f.read()
    return [
        # name, files {name: bytes}, arguments, stdout, first stderr line, status
        ("example template is filled", {"t.svg": template}, ["t.svg"], template_filled, "", 0),
        ("no element labelled foo", {"a.svg": b"<a>\n<b/></a>"}, ["a.svg"],
         DECL + b"<a>\n<b></b></a>\n", "", 0),
        ("second argument ignored", {"a.svg": b"<a/>"}, ["a.svg", "missing.svg"],
         DECL + b"<a></a>\n", "", 0),
        ("missing file", {}, ["missing.svg"], b"",
         "panic: open missing.svg: no such file or directory", 2),
        ("empty path", {}, [""], b"", "panic: open : no such file or directory", 2),
        ("directory", {"d/x": b""}, ["d"], b"", "panic: read d: is a directory", 2),
        ("not a directory", {"f": b"<a/>"}, ["f/x.svg"], b"", "panic: open f/x.svg: not a directory", 2),
        ("path with a line feed", {}, ["a\nb.svg"], b"", "panic: open a", 2),
        ("refused document", {"u.svg": b"<svg>\n<g>\n"}, ["u.svg"], b"",
         "panic: XML syntax error on line 3: unexpected EOF", 2),
        ("empty document", {"e.svg": b""}, ["e.svg"], b"", "panic: xmltree: invalid XML document", 2),
        # A device that never ends: the refused text ends the reading.
        ("endless input", {}, ["/dev/zero"], b"",
         "panic: XML syntax error on line 1: illegal character code U+0000", 2),
        ("undeclared namespace", {"n.svg": b"<svg><foo:bar/></svg>"}, ["n.svg"], b"",
         "panic: xmltree: invalid XML document, namespace foo is missing", 2),
        ("unknown character set", {"c.svg": b'<?xml version="1.0" encoding="foo"?><a/>'}, ["c.svg"],
         b"", 'panic: xml: opening charset "foo": unsupported charset: "foo"', 2),
        ("unsupported version", {"v.svg": b'<?xml version="1.1"?><a/>'}, ["v.svg"], b"",
         'panic: xml: unsupported version "1.1"; only version 1.0 is supported', 2),
        ("Latin-1 document comes out as UTF-8",
         {"l.svg": b'<?xml version="1.0" encoding="ISO-8859-1"?><t>\xe9\x80\x81</t>'}, ["l.svg"],
         b'<?xml version="1.0" encoding="UTF-8"?><t>\xc3\xa9\xe2\x82\xac\xef\xbf\xbd</t>\n', "", 0),
        ("windows-1252 drawing comes out as UTF-8",
         {"w.svg": WINDOWS_1252_DRAWING}, ["w.svg"], WINDOWS_1252_FILLED, "", 0),
        ("Shift_JIS drawing comes out as UTF-8",
         {"j.svg": SHIFT_JIS_DRAWING}, ["j.svg"], SHIFT_JIS_FILLED, "", 0),
        ("no argument", {}, [], b"", "usage: svgfill FILE", 2),
    ]


def run(svgfill, workdir, args):
    return subprocess.run(svgfill + args, cwd=workdir, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)


def check(name, proc, stdout, stderr_line, status, failures):
    errors = []
    if proc.stdout != stdout:
        errors.append("stdout %r, expected %r" % (proc.stdout[:300], stdout[:300]))
    first = proc.stderr.decode("utf-8", "replace").split("\n", 1)[0]
    if first != stderr_line:
        errors.append("stderr first line %r, expected %r" % (first, stderr_line))
    if proc.returncode != status:
        errors.append("status %d, expected %d" % (proc.returncode, status))
    # A failure report is the message, an empty line and a stack trace.
    if status == 2 and stderr_line.startswith("panic: "):
        lines = proc.stderr.decode("utf-8", "replace").split("\n")
        blank = lines.index("") if "" in lines else -1
        if blank < 1 or blank + 1 >= len(lines) or not lines[blank + 1]:
            errors.append("no empty line and stack trace after the message: %r" % proc.stderr[:300])
    if errors:
        failures.append(name)
        print("FAIL %s\n  %s" % (name, "\n  ".join(errors)))
    else:
        print("ok   %s" % name)


def main():
    # The command to start svgfill: the emulator, if any, then the binary.
    svgfill = sys.argv[3:] + [os.path.abspath(sys.argv[1])]
    examples = sys.argv[2]
    failures = []
    count = 0
    for name, files, args, stdout, stderr_line, status in cases(examples):
        count += 1
        workdir = tempfile.mkdtemp(prefix="svgfill-e2e-")
        try:
            for path, data in files.items():
                full = os.path.join(workdir, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "wb") as f:
                    f.write(data)
            proc = run(svgfill, workdir, args)
            check(name, proc, stdout, stderr_line, status, failures)
            if name == "path with a line feed":
                second = proc.stderr.decode().split("\n")[1]
                if second != "\tb.svg: no such file or directory":
                    failures.append(name + " (second line)")
                    print("FAIL %s: second line %r" % (name, second))
        finally:
            shutil.rmtree(workdir)
    if unreadable(svgfill, failures):
        count += 1
    count += failed_writes(svgfill, failures)
    print("%d passed, %d failed" % (count - len(failures), len(failures)))
    return 1 if failures else 0


def failed_writes(svgfill, failures):
    """Standard output that takes nothing: the document was not written, and the status says
    so. Returns the number of cases run."""
    workdir = tempfile.mkdtemp(prefix="svgfill-e2e-")
    try:
        with open(os.path.join(workdir, "a.svg"), "wb") as f:
            f.write(b"<a/>")
        with open("/dev/full", "wb") as full:
            proc = subprocess.run(svgfill + ["a.svg"], cwd=workdir, stdout=full,
                                  stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)
        proc.stdout = b""
        check("standard output on /dev/full", proc, b"",
              "panic: write standard output: no space left on device", 2, failures)
        proc = subprocess.run(["sh", "-c", 'exec "$@" >&-', "sh"] + svgfill + ["a.svg"],
                              cwd=workdir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, timeout=60)
        check("closed standard output", proc, b"",
              "panic: write standard output: bad file descriptor", 2, failures)
        # A reader that leaves: the broken-pipe signal ends the command, as for any program;
        # where the signal is ignored, the failed write is reported.
        with open(os.path.join(workdir, "big.svg"), "wb") as f:
            f.write(b"<svg>" + b'<g a="1"/>' * 100000 + b"</svg>")
        for name, ignored, stderr_line, status in [
                ("reader of the pipe leaves", False, "", -signal.SIGPIPE),
                ("reader of the pipe leaves, signal ignored", True,
                 "panic: write standard output: broken pipe", 2)]:
            proc = subprocess.Popen(svgfill + ["big.svg"], cwd=workdir, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                    restore_signals=not ignored)
            proc.stdout.read(10)
            proc.stdout.close()
            stderr = proc.stderr.read()
            proc.wait(timeout=60)
            check(name, subprocess.CompletedProcess(proc.args, proc.returncode, b"", stderr), b"",
                  stderr_line, status, failures)
        return 4
    finally:
        shutil.rmtree(workdir)


def unreadable(svgfill, failures):
    """A file the user may not read; as root the command runs as nobody, who may not. False
    when the case could not be run here."""
    name = "unreadable file"
    workdir = tempfile.mkdtemp(prefix="svgfill-e2e-")
    try:
        os.chmod(workdir, 0o755)
        path = os.path.join(workdir, "secret.svg")
        with open(path, "wb") as f:
            f.write(b"<a/>")
        os.chmod(path, 0)
        cmd = svgfill + ["secret.svg"]
        if os.geteuid() == 0:
            setpriv = shutil.which("setpriv")
            if setpriv is None:
                print("skip %s: running as root without setpriv" % name)
                return False
            cmd = [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"] + cmd
            # nobody must be able to start the command at all: a build tree under a directory
            # only root may enter (or shared libraries there) would fail for another reason.
            probe = subprocess.run(cmd[:-1], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL, timeout=60)
            if not probe.stderr.startswith(b"usage: svgfill FILE"):
                print("skip %s: nobody cannot run %s here: %r" % (name, svgfill[-1],
                                                                  probe.stderr[:200]))
                return False
        proc = subprocess.run(cmd, cwd=workdir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, timeout=60)
        check(name, proc, b"", "panic: open secret.svg: permission denied", 2, failures)
        return True
    finally:
        shutil.rmtree(workdir)


if __name__ == "__main__":
    sys.exit(main())
