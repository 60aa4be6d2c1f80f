#!/usr/bin/env python3
"""Checks that a shared svgfill library exports its public interface and nothing else of its own:
every declaration marked SVGFILL_API in the public headers is exported, and every exported
symbol of svgfill is one of them (or its vtable and type information). The C++ library's
templates instantiated inside (std::, __gnu_cxx::) are not svgfill's and are left aside.

Usage: check_exports.py NM INCLUDE_DIR[,INCLUDE_DIR...] LIBRARY...
"""
import os
import re
import subprocess
import sys


def public_names(include_dirs):
    """Qualified names marked SVGFILL_API: classes, and functions outside classes."""
    names = set()
    for top in include_dirs:
        for folder, _, files in os.walk(top):
            for name in files:
                if not name.endswith(".h"):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    text = f.read()
                namespace = re.search(r"^namespace ([\w:]+) \{", text, re.M)
                if namespace is None:
                    continue
                prefix = namespace.group(1) + "::"
                for match in re.finditer(r"\bclass SVGFILL_API (\w+)", text):
                    names.add(prefix + match.group(1))
                for match in re.finditer(r"SVGFILL_API [^;{(]*?\b(\w+)\(", text):
                    names.add(prefix + match.group(1))
    return names


def exported(nm, library):
    out = subprocess.run([nm, "-D", "--defined-only", "-C", library], check=True,
                         capture_output=True, text=True).stdout
    symbols = []
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3:
            symbols.append(parts[2])
    return symbols


def owner(symbol):
    """The svgfill name a symbol belongs to: a class for its members, vtable and type
    information, or a function; None for symbols that are not svgfill's."""
    symbol = re.sub(r"^(typeinfo name|typeinfo|vtable|VTT|guard variable) for ", "", symbol)
    if not symbol.startswith("svgfill::"):
        return None
    name = re.split(r"[(\[<]", symbol, maxsplit=1)[0]
    return name


def main():
    nm, include_arg, *libraries = sys.argv[1:]
    names = public_names(include_arg.split(","))
    if not names:
        sys.exit("check_exports: no SVGFILL_API declaration found")
    failures = []
    seen = set()
    for library in libraries:
        for symbol in exported(nm, library):
            name = owner(symbol)
            if name is None:
                if not re.match(r"^((typeinfo name|typeinfo|vtable|VTT|guard variable) for )?"
                                r"(std::|__gnu_cxx::|operator (new|delete))", symbol):
                    failures.append("%s exports %s, which is not svgfill's" % (library, symbol))
                continue
            # A member belongs to its class: svgfill::xmltree::FdSource::read -> the class.
            for candidate in (name, name.rsplit("::", 1)[0]):
                if candidate in names:
                    seen.add(candidate)
                    break
            else:
                failures.append("%s exports %s, which no header marks SVGFILL_API" %
                                (os.path.basename(library), symbol))
    # Every exported class and function shows up in one of the libraries. Classes without
    # out-of-line members (ByteSource, OutputSink) show up by their type information.
    for name in sorted(names - seen):
        failures.append("%s is marked SVGFILL_API but no library exports it" % name)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("%d public names exported, nothing else of svgfill's" % len(names))


if __name__ == "__main__":
    main()
