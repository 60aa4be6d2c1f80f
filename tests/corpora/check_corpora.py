#!/usr/bin/env python3
"""Runs every SVG file of four Debian packages through svgfill and checks what comes back.

Usage: check_corpora.py [--svgfill PATH] [--merge PATH] [--pieces PATH] [--seeds N]
                        [--pipe-every K] [-j N] [--timeout S] [--list FILE] [--update]
                        [--verbose] [--file PATH ...] [NAME ...]

The packages are openclipart-svg, librsvg2-tests, inkscape-tutorials and inkscape-open-symbols;
their files are found with `dpkg -L`. A file is named by its package and its path below the
directory that holds all of that package's SVG files, for example
`librsvg2-tests/crash/335-non-svg-toplevel.svg`. Names given on the command line (or their
ends, or directories ending in "/") restrict the run to those files; the list of refused files
is then compared for those files only. --file checks other files, without the list.

Every `*.svg` file is run, once per distinct file (a symbolic link to a file that is run
already is counted, not run again); every `*.svgz` file is decompressed into a temporary
directory first and run like the others under its own name.

For each file:
  a. svgfill FILE must exit with 0 or 2 within the time-out, with no sanitizer report on
     standard error; 0 with standard error empty and standard output ending in a line feed,
     2 with standard output empty and standard error starting with "panic: ".
  b. An accepted file's output without its final line feed is read again by svgfill, which
     must give the same bytes back, unless one of the writer's rules listed in
     SECOND_READING_EXCEPTIONS lets the second reading differ (fuzz/fill_checks.cpp,
     SecondReadingMayDiffer, and fuzz/README.md).
  c. Python's expat, with namespace processing, must read the same element tree from the
     input and from the output, as COMPARISON_RULES below defines it.
  d. A refused file must be in tests/corpora/refused.txt with the same first line of its
     message, and every file in that list must be refused.
  e. svgfill-merge --allow-missing --rename foo=bar FILE, the command's own fill through the
     other command, must give svgfill's bytes and status, or its message after
     "svgfill-merge: " in place of "panic: " as svgfill-merge words the reader's messages
     (merge_message), with no sanitizer report.
  f. Read in pieces: read_in_pieces (tests/corpora/read_in_pieces.cpp, beside the tests of
     the build) fills the file in memory as svgfill does, whole and in random pieces with the
     seeds 1 to N (--seeds, default 3), and every feeding must give the whole reading's text
     and message; the whole reading must give svgfill's length or message. It runs in the
     sanitizer build and, when it is there, in build/gcc, whose text store takes its blocks
     from the system as the release build does (--pieces). FIXED_PIECES adds the feedings that
     once went wrong.
  g. Through a pipe: for every K-th file (--pipe-every, default 12) and those of
     FIXED_PIECES, svgfill-merge --allow-missing --rename foo=bar - reads the file from a pipe that a feeder
     writes in the pieces of seed 1, one piece at a time, and must give what (e) asks.

The environment of every run has ASAN_OPTIONS and UBSAN_OPTIONS as the `asan` test preset in
CMakePresets.json sets them. Exit status: 0 when every check passed, 1 otherwise.
"""
import argparse
import concurrent.futures
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.parsers.expat

import pieces

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PACKAGES = ["openclipart-svg", "librsvg2-tests", "inkscape-tutorials", "inkscape-open-symbols"]
DEFAULT_LIST = os.path.join(HERE, "refused.txt")

XML_NS = "http://www.w3.org/XML/1998/namespace"
INKSCAPE_NS = "http://www.inkscape.org/namespaces/inkscape"
LABEL, RENAMED = "foo", "bar"  # svgfill's fill table: cmd/main/main.cpp

SANITIZER_REPORT = re.compile(r"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|"
                              r"MemorySanitizer|ThreadSanitizer|runtime error:")


def sanitizer_environment():
    """ASAN_OPTIONS and UBSAN_OPTIONS as the `asan` test preset sets them."""
    with open(os.path.join(ROOT, "CMakePresets.json"), encoding="utf-8") as f:
        presets = json.load(f)
    env = dict(os.environ)
    for preset in presets["testPresets"]:
        if preset["name"] == "asan":
            env.update(preset.get("environment", {}))
            return env
    raise SystemExit("CMakePresets.json has no test preset `asan`")


# ---------------------------------------------------------------------------------------------
# Finding the files.

def package_files(package):
    """(name, path, kind) of every *.svg and *.svgz file that `package` installed."""
    try:
        listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True,
                                check=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit("package %s is not installed (dpkg -L: %s); .ci/corpora.sh installs it"
                         % (package, e))
    paths = [p for p in listed if p.endswith((".svg", ".svgz")) and os.path.isfile(p)]
    if not paths:
        raise SystemExit("package %s has no SVG files" % package)
    base = os.path.commonpath([os.path.dirname(p) for p in paths])
    return [(package + "/" + os.path.relpath(p, base), p, "svgz" if p.endswith(".svgz") else "svg")
            for p in paths]


def corpus(workdir):
    """The files to run: a list of (name, path to run, size), and the names of the symbolic
    links that were not run because their target is run already."""
    entries, aliases = [], []
    listed = []
    for package in PACKAGES:
        listed.extend(package_files(package))
    targets = {os.path.realpath(p) for _, p, _ in listed if not os.path.islink(p)}
    seen = set()
    for name, path, kind in sorted(listed):
        real = os.path.realpath(path)
        if (os.path.islink(path) and real in targets) or real in seen:
            aliases.append(name)
            continue
        seen.add(real)
        if kind == "svgz":
            plain = os.path.join(workdir, "svgz", name[:-1])
            os.makedirs(os.path.dirname(plain), exist_ok=True)
            with gzip.open(path, "rb") as src, open(plain, "wb") as dst:
                shutil.copyfileobj(src, dst)
            path = plain
        entries.append((name, path, os.path.getsize(path)))
    return entries, aliases


# ---------------------------------------------------------------------------------------------
# Running svgfill.

class Run:
    def __init__(self, args, env, timeout, piped=None):
        """Runs `args`, with standard input from nowhere, or, with `piped` = (data, cuts),
        from a pipe that pieces.feed_pipe writes in those pieces."""
        self.timed_out = False
        start = time.monotonic()
        if piped:
            self.status, self.stdout, self.stderr, _ = pieces.feed_pipe(args, *piped, env, timeout)
            self.timed_out = self.status is None
        else:
            try:
                p = subprocess.run(args, capture_output=True, env=env, timeout=timeout,
                                   stdin=subprocess.DEVNULL)
                self.status, self.stdout, self.stderr = p.returncode, p.stdout, p.stderr
            except subprocess.TimeoutExpired as e:
                self.timed_out = True
                self.status, self.stdout, self.stderr = None, e.stdout or b"", e.stderr or b""
        self.seconds = time.monotonic() - start

    def first_line(self):
        return self.stderr.split(b"\n", 1)[0].decode("utf-8", "backslashreplace")

    def fault(self, timeout):
        """What is wrong with this run by check (a), or None."""
        if self.timed_out:
            return "no result within %.0f s (a hang?)" % timeout
        report = SANITIZER_REPORT.search(self.stderr.decode("utf-8", "replace"))
        if report:
            lines = self.stderr.decode("utf-8", "replace").splitlines()
            at = next(i for i, l in enumerate(lines) if SANITIZER_REPORT.search(l))
            return "sanitizer report: " + " | ".join(l.strip() for l in lines[at:at + 6])
        if self.status < 0:
            return "killed by signal %d; stderr: %s" % (-self.status, self.first_line())
        if self.status == 0:
            if self.stderr:
                return "exit 0 with standard error: " + self.first_line()
            if not self.stdout.endswith(b"\n"):
                return "exit 0 with output not ending in a line feed"
            if not self.stdout.startswith(b"<?"):
                return "exit 0 with output not beginning with a processing instruction"
            return None
        if self.status == 2:
            if self.stdout:
                return "exit 2 with %d bytes on standard output" % len(self.stdout)
            if not self.stderr.startswith(b"panic: "):
                return "exit 2 without `panic: ` on standard error: " + self.first_line()
            return None
        return "exit status %d; stderr: %s" % (self.status, self.first_line())


# ---------------------------------------------------------------------------------------------
# (b) The second reading, and the writer's rules that let it differ.
#
# These are the exceptions of SecondReadingMayDiffer in fuzz/fill_checks.cpp (and
# fuzz/README.md), detected the same way, on the tree that the first reading built. That tree
# is recovered from the first output, which is the tree written by the writer's fixed grammar
# (xmltree/src/writer.cpp): each node comes out as <?target a="v"?>, <name a="v">, </name>,
# text, <![CDATA[data]]>, <!--data--> or <!data>, with the five escapes in text and values.

SECOND_READING_EXCEPTIONS = {
    "escaped-pi-value":
        "a processing instruction's pseudo-attribute value holds one of & ' < > \", which is "
        "escaped on output but read back raw",
    "acting-xml-declaration":
        "a written XML declaration names a version other than 1.0 or an encoding other than "
        "\"utf-8\", so the second reading checks or switches on it again",
    "carriage-return":
        "a text, CDATA section or attribute value holds a carriage return (from &#13;), which "
        "is written as it is and read back as a line feed",
    "cdata-like-text":
        "a text begins like a CDATA section (\"![CDATA[\", also after trimming) and is read back "
        "as one, or a CDATA section holds \"]]>\"",
    "prefix-changes-namespace":
        "a written prefix puts a name into another namespace, or into none declared there, on "
        "the second reading (only detected when the second reading differs)",
}

ESCAPES = [("&lt;", "<"), ("&gt;", ">"), ("&#34;", '"'), ("&#39;", "'"), ("&amp;", "&")]


def unescape(s):
    for escaped, plain in ESCAPES:
        s = s.replace(escaped, plain)
    return s


WRITTEN_ATTR = re.compile(r' ([^ =]*)="([^"]*)"')
WRITTEN_NAME = re.compile(r"[^\s/>]+")


def written_attrs(s, where):
    """The (name, value) pairs of a written attribute list ` a="v" b="w"`."""
    attrs, at = [], 0
    for m in WRITTEN_ATTR.finditer(s):
        if m.start() != at:
            break
        attrs.append((m.group(1), unescape(m.group(2))))
        at = m.end()
    if at != len(s):
        raise ValueError("unreadable attributes in written %s: %r" % (where, s[:200]))
    return attrs


def skip_directive(text, i):
    """The end of a directive whose data starts at `i`, as xmltree/src/tokenizer.cpp finds it:
    the first ">" outside quotes and nested <...>, a comment inside being skipped."""
    quote, depth, n = "", 0, len(text)
    while i < n:
        c = text[i]
        i += 1
        if quote:
            if c == quote:
                quote = ""
        elif c in "'\"":
            quote = c
        elif c == ">":
            if depth == 0:
                return i
            depth -= 1
        elif c == "<":
            if text.startswith("!--", i):
                end = text.find("-->", i + 3)
                if end < 0:
                    break
                i = end + 3
            else:
                depth += 1
    raise ValueError("unterminated directive in the output")


WRITTEN_NODE = re.compile(r"([^<]+)|<\?([^\s?]*)(.*?)\?>|<!--.*?-->|<!\[CDATA\[(.*?)\]\]>|(<!)|"
                          r"</([^>]*)>|<([^>]*)>", re.S)
WRITTEN_KINDS = {1: "text", 3: "pi", 4: "cdata", 5: "directive", 6: "end", 7: "start"}


def written_nodes(text):
    """The nodes of a written document in order, as (kind, ...): ("text", escaped text),
    ("pi", target, escaped attributes), ("cdata", data), ("end", name), ("start", the escaped
    tag between < and >); comments and directives are skipped. A directive's end is found as
    the tokenizer finds it; everything else by the regular expression WRITTEN_NODE."""
    pos, n = 0, len(text)
    while pos < n:
        resumed = False
        for m in WRITTEN_NODE.finditer(text, pos):
            if m.start() != pos:
                break
            kind = WRITTEN_KINDS.get(m.lastindex)
            if kind == "directive":
                pos, resumed = skip_directive(text, m.end()), True
                break
            if kind == "pi":
                yield (kind, m.group(2), m.group(3))
            elif kind:
                yield (kind, m.group(m.lastindex))
            pos = m.end()
        if not resumed and pos < n:
            raise ValueError("unreadable output at character %d: %r" % (pos, text[pos:pos + 80]))


WRITTEN_MARKUP = re.compile(r"<\?([^\s?]*)(.*?)\?>|<!--.*?-->|<!\[CDATA\[.*?\]\]>|(<!)", re.S)
CDATA_LIKE = re.compile(r"!\[CDATA\[", re.I)


def written_markup(text):
    """The ("pi", target, escaped attributes) nodes of a written document, found faster than
    by written_nodes: text and tags hold no "<?" or "<!", since "<" is escaped in text and
    values, so a search need only step over comments, CDATA sections and directives."""
    pos = 0
    while True:
        m = WRITTEN_MARKUP.search(text, pos)
        if m is None:
            return
        if m.lastindex == 3:
            pos = skip_directive(text, m.end())
            continue
        if m.lastindex == 2:
            yield ("pi", m.group(1), m.group(2))
        pos = m.end()


# TrimWhiteSpace in xmltree/src/text_check.cpp trims Unicode White_Space; of the characters
# that str.strip() removes beyond it, U+001C to U+001F are not allowed in XML text at all.
def trim(s):
    return s.strip()


def begins_like_cdata(s):
    return s[:8].upper() == "![CDATA["


def declared_value(param, content):
    """DeclaredValue of fuzz/fill_checks.cpp: the first `param=` followed by a quote, up to
    the next quote of that kind; empty when there is none."""
    key = param + "="
    start = 0
    while start < len(content):
        at = content.find(key, start)
        if at < 0 or at + len(key) >= len(content):
            return ""
        quote = content[at + len(key)]
        start = at + len(key) + 1
        if quote in "\"'":
            end = content.find(quote, start)
            return "" if end < 0 else content[start:end]
    return ""


def second_reading_flags(output):
    """The exceptions of SECOND_READING_EXCEPTIONS (all but the last) that hold for the tree
    written as `output` (str), as SecondReadingMayDiffer tests them."""
    flags = set()
    nodes = written_nodes(output)
    if "\r" not in output and not CDATA_LIKE.search(output):
        nodes = written_markup(output)  # only the processing instructions can matter
    for node in nodes:
        kind = node[0]
        if kind == "text":
            # The escapes all begin with "&", so escaped text begins like a CDATA section, or
            # holds a carriage return, exactly when the text does. Written text never holds a
            # raw ">": one here is the rest of a CDATA section whose data held "]]>".
            data = node[1]
            if "\r" in data:
                flags.add("carriage-return")
            if begins_like_cdata(data) or begins_like_cdata(trim(data)) or ">" in data:
                flags.add("cdata-like-text")
        elif kind == "start":
            # Names hold no carriage return: one in a start tag is in a value.
            if "\r" in node[1]:
                flags.add("carriage-return")
        elif kind == "cdata":
            if "\r" in node[1]:
                flags.add("carriage-return")
        elif kind == "pi":
            target, attrs = node[1], written_attrs(node[2], "declaration")
            if any(c in v for _, v in attrs for c in "&'<>\""):
                flags.add("escaped-pi-value")
            if target == "xml":
                content = " ".join('%s="%s"' % a for a in attrs)
                version = declared_value("version", content)
                encoding = declared_value("encoding", content)
                if (version and version != "1.0") or (encoding and encoding.lower() != "utf-8"):
                    flags.add("acting-xml-declaration")
    return flags


def split_name(qname):
    """Prefix and local part as xmltree/src/tokenizer.cpp splits a name."""
    colon = qname.find(":")
    if 0 < colon < len(qname) - 1 and qname.find(":", colon + 1) < 0:
        return qname[:colon], qname[colon + 1:]
    return "", qname


def svgfill_namespaces(elements):
    """The namespace of every element and attribute as svgfill's reader resolves them (an
    undeclared prefix stands for itself), from a sequence of ("start", qname, attrs) and
    ("end",) items: the Namespaces() list of fuzz/fill_checks.cpp."""
    scopes, out = [{}], []
    for item in elements:
        if item[0] == "end":
            scopes.pop()
            continue
        _, qname, attrs = item
        scope = dict(scopes[-1])
        for name, value in attrs:
            prefix, local = split_name(name)
            if prefix == "xmlns":
                scope[local] = value
            elif not prefix and local == "xmlns":
                scope[""] = value
        scopes.append(scope)

        def resolve(prefix, local, attribute):
            if attribute and not prefix:
                return ""
            if prefix in ("xmlns", "xml"):
                return "xmlns" if prefix == "xmlns" else XML_NS
            if not prefix and local == "xmlns":
                return ""
            return scope.get(prefix, prefix)

        entry = [resolve(*split_name(qname), False)]
        entry += [resolve(*split_name(name), True) for name, _ in attrs]
        out.append(entry)
    return out


def written_elements(output):
    for node in written_nodes(output):
        if node[0] == "start":
            name = WRITTEN_NAME.match(node[1])
            name = name.group(0) if name else ""
            yield ("start", name, written_attrs(node[1][len(name):], "start tag"))
        elif node[0] == "end":
            yield node


class ExpatRefusal(Exception):
    """expat refused a document: `message` says why, `unbound` tells an undeclared prefix."""

    def __init__(self, message, unbound=False):
        super().__init__(message)
        self.message, self.unbound = message, unbound


DECLARED_ENCODING = re.compile(rb"""^\s*<\?xml[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:-]+)["']""")


def expat_read(data, setup, namespaces):
    """Reads `data` with a new expat parser that `setup(parser)` gives its handlers. pyexpat
    decodes only single-byte encodings besides UTF-8 and UTF-16; a document declared in a
    multi-byte one is decoded by Python's codec of that name first and given to expat as UTF-8."""
    def parse(encoding, text):
        p = xml.parsers.expat.ParserCreate(encoding, SEP if namespaces else None)
        p.ordered_attributes = True
        p.specified_attributes = True
        p.buffer_text = True
        setup(p)
        try:
            p.Parse(text, True)
        except xml.parsers.expat.ExpatError as e:
            raise ExpatRefusal("%s (line %s, column %s)" % (
                xml.parsers.expat.ErrorString(e.code), e.lineno, e.offset),
                e.code == UNBOUND_PREFIX) from None

    try:
        parse(None, data)
    except ValueError as e:  # "multi-byte encodings are not supported"
        m = DECLARED_ENCODING.match(data)
        label = m.group(1).decode("ascii") if m else "?"
        try:
            text = data.decode(label)
        except (LookupError, UnicodeDecodeError) as d:
            raise ExpatRefusal("%s, and Python cannot decode %s: %s" % (e, label, d)) from None
        parse("UTF-8", text.encode("utf-8", "surrogatepass"))


UNBOUND_PREFIX = xml.parsers.expat.errors.codes[xml.parsers.expat.errors.XML_ERROR_UNBOUND_PREFIX]


def raw_elements(data):
    """("start", qname, attrs) and ("end",) of a document as expat reads it without namespace
    processing; raises ExpatRefusal when it refuses the document."""
    items = []

    def setup(p):
        items.clear()
        p.StartElementHandler = lambda name, a: items.append(
            ("start", name, list(zip(a[0::2], a[1::2]))))
        p.EndElementHandler = lambda name: items.append(("end",))

    expat_read(data, setup, False)
    return items


# ---------------------------------------------------------------------------------------------
# (c) The tree as an independent reader sees it.

COMPARISON_RULES = """
What expat (xml.parsers.expat, namespace processing on, only the attributes that the document
specifies) reads from the input must equal what it reads from the output:

  - every element in document order, from the root down: its namespace and local name, the
    namespace declarations on it (prefix and namespace), its attributes in order (namespace,
    local name, value), and its end;
  - the text between two of those events (start or end of an element), made of the character
    data and CDATA sections there, with white space trimmed at both ends; empty texts count
    as none. Comments, processing instructions, the document type declaration and everything
    outside the root element are not compared.

Prefixes are not compared, only the namespaces they resolve to: svgfill may write an
attribute's prefix differently and may drop an element's prefix (README.md, "How the document
comes back"). What the input gives is first changed by svgfill's documented behaviour
(README.md and docs/svgfill.1), which the output must then show:

  label-renamed        an element with an attribute label in the Inkscape namespace whose
                       value is "foo" is renamed "bar" in the same namespace;
  space-default-trim   inside xml:space="default" (the first xml:space attribute of an element
                       decides, "preserve" ends it, any other value inherits) each text between
                       two tags, comments or processing instructions is trimmed of Unicode white
                       space, CDATA sections excepted;
  raw-carriage-return  a carriage return in text (from &#13;) is written as it is, and an XML
                       reader reads it, or CR LF, as one line feed;
  raw-white-space-value a tab, line feed or carriage return in an attribute value (from a
                       character reference) is written as it is, and an XML reader normalises
                       it to a space (CR LF to one space);
  the document's encoding, a byte-order mark and what stands before the root element are
  dropped or changed without effect here, since the comparison sees decoded text from the root
  element on.

A file whose trees still differ is a failure, except:

  namespace-unbound    expat refuses the output because a prefix is not declared where svgfill
                       wrote it (svgfill writes only the declarations it read); listed;
  element-prefix-dropped
                       the trees agree once the namespaces of elements are left out: an element
                       written with a prefix other than the one last declared for its namespace
                       is written without one (README.md), and may then fall into the default
                       namespace or into none; listed;
  expat disagreements  expat refuses the input, or the input and the output alike, while
                       svgfill accepts the input (or accepts an input that svgfill refuses):
                       listed with expat's message, not a failure by itself.
"""

DOCUMENTED_CHANGES = ["label-renamed", "space-default-trim", "raw-carriage-return",
                      "raw-white-space-value"]

SEP = "\x1f"  # the namespace separator: a character that no XML document can hold


class Tree:
    """The comparison form of a document: a digest of its event list, or the list itself when
    `keep` is set. `expected` applies svgfill's documented changes (it is the input)."""

    def __init__(self, data, expected, keep=False, element_namespaces=True):
        self._expected, self._keep = expected, keep
        self._element_namespaces = element_namespaces
        expat_read(data, self._setup, True)
        self._emit(None)
        self.digest = self._hash.hexdigest()

    def _setup(self, p):
        self.changes = set()
        self.events = [] if self._keep else None
        self._pending = []
        self._hash = hashlib.sha256()
        self._pieces = []        # [is_cdata, text] since the last tag; None at a comment or PI
        self._in_cdata = False
        self._trimming = [False]
        self._decls = []
        p.StartElementHandler = self._start
        p.EndElementHandler = self._end
        p.CharacterDataHandler = self._chars
        p.StartCdataSectionHandler = self._cdata_start
        p.EndCdataSectionHandler = self._cdata_end
        p.StartNamespaceDeclHandler = lambda prefix, uri: self._decls.append(
            "%s=%s" % (prefix or "", uri or ""))
        p.CommentHandler = lambda data: self._boundary()
        p.ProcessingInstructionHandler = lambda target, data: self._boundary()

    def _emit(self, event):
        if event is not None:
            self._pending.append(event)
            if self._keep:
                self.events.append(event)
        if event is None or len(self._pending) >= 4096:
            self._hash.update("\x00".join(self._pending).encode("utf-8", "surrogatepass"))
            self._hash.update(b"\x00")
            self._pending = []

    def _chars(self, data):
        self._pieces.append([self._in_cdata, data])

    def _cdata_start(self):
        self._in_cdata = True
        self._pieces.append([True, ""])

    def _cdata_end(self):
        self._in_cdata = False
        self._pieces.append([False, ""])

    def _boundary(self):
        """A comment or processing instruction: svgfill's text nodes end here."""
        self._pieces.append(None)

    def _text(self):
        if not self._pieces:
            return
        pieces, self._pieces = self._pieces, []
        if self._expected:
            # Join what svgfill reads as one text node: expat may cut one into parts.
            nodes, current = [], None
            for piece in pieces + [None]:
                if piece is not None and current is not None and piece[0] == current[0]:
                    current[1] += piece[1]
                    continue
                if current is not None:
                    nodes.append(current)
                current = None if piece is None else [piece[0], piece[1]]
            texts = []
            for is_cdata, text in nodes:
                if self._trimming[-1] and not is_cdata:
                    trimmed = trim(text)
                    if trimmed != text:
                        self.changes.add("space-default-trim")
                    text = trimmed
                if "\r" in text:
                    self.changes.add("raw-carriage-return")
                    text = re.sub("\r\n?", "\n", text)
                texts.append(text)
            text = "".join(texts)
        else:
            text = "".join(piece[1] for piece in pieces if piece is not None)
        text = trim(text)
        if text:
            self._emit("T" + text)

    def _start(self, name, attrs):
        self._text()
        uri, _, local = name.rpartition(SEP)
        pairs = list(zip(attrs[0::2], attrs[1::2]))
        trimming = self._trimming[-1]
        for aname, value in pairs:
            if aname == XML_NS + SEP + "space":
                trimming = True if value == "default" else False if value == "preserve" else trimming
                break
        self._trimming.append(trimming)
        out = []
        for aname, value in pairs:
            auri, _, alocal = aname.rpartition(SEP)
            if self._expected and re.search("[\t\n\r]", value):
                self.changes.add("raw-white-space-value")
                value = re.sub("[\t\n\r]", " ", value.replace("\r\n", " "))
            out.append("%s%s%s=%s" % (auri, SEP, alocal, value))
        if self._expected and any(a == INKSCAPE_NS + SEP + "label" and v == LABEL
                                  for a, v in pairs):
            self.changes.add("label-renamed")
            local = RENAMED
        decls, self._decls = self._decls, []
        if not self._element_namespaces:
            uri = ""
        self._emit("S%s%s%s\x02%s\x02%s" % (uri, SEP, local, "\x03".join(decls),
                                            "\x03".join(out)))

    def _end(self, name):
        self._text()
        self._trimming.pop()
        self._emit("E")


def show(event):
    kinds = {"S": "start ", "E": "end", "T": "text "}
    text = kinds[event[0]] + event[1:].replace(SEP, " ").replace("\x02", " | ").replace(
        "\x03", ", ")
    return repr(text[:300])


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "event %d: input gives %s, output gives %s" % (i, show(x), show(y))
    if len(a) != len(b):
        i = min(len(a), len(b))
        extra, side = (a, "input") if len(a) > len(b) else (b, "output")
        return "event %d: only the %s goes on, with %s" % (i, side, show(extra[i]))
    return "no difference in the event lists"


# ---------------------------------------------------------------------------------------------
# One file.

def check_file(name, path, svgfill, merge, env, timeout, tmpdir, pipe_feedings):
    """Everything known about one file, as a dict that the summary adds up; `pipe_feedings`
    are the (what, cuts) of (g) for this file."""
    r = {"name": name, "faults": [], "flags": [], "differed": [], "changes": []}
    first = Run([svgfill, path], env, timeout)
    r["seconds"] = first.seconds
    r["svgfill"] = (first.status, len(first.stdout) - 1, first.first_line())
    fault = first.fault(timeout)
    if fault:
        r["faults"].append("first reading: " + fault)
        r["crashed"] = True
        return r

    # (g) svgfill-merge reading the file from a pipe in pieces.
    if pipe_feedings:
        with open(path, "rb") as f:
            data = f.read()
        for what, cuts in pipe_feedings:
            piped = Run([merge, "--allow-missing", "--rename", "foo=bar", "-"], env, timeout,
                        (data, cuts))
            r["seconds"] += piped.seconds
            difference = merge_difference(first, piped, timeout, path, "standard input")
            if difference:
                r["faults"].append("svgfill-merge --allow-missing --rename foo=bar - through a pipe "
                                   "in the pieces "
                                   "of %s: %s" % (what, difference))
                break
        else:
            r["piped"] = len(pipe_feedings)

    # (e) the same fill through svgfill-merge.
    merged = Run([merge, "--allow-missing", "--rename", "foo=bar", path], env, timeout)
    r["seconds"] += merged.seconds
    difference = merge_difference(first, merged, timeout, path)
    if difference:
        r["faults"].append("svgfill-merge --allow-missing --rename foo=bar: " + difference)
    else:
        r["merge_same"] = True
    with open(path, "rb") as f:
        data = f.read()
    if first.status == 2:
        r["refused"] = first.first_line()
        try:
            Tree(data, True)
            r["expat"] = "expat accepts what svgfill refuses"
        except ExpatRefusal:
            pass
        return r
    r["accepted"] = True
    output = first.stdout[:-1]

    # (b) the second reading.
    try:
        flags = second_reading_flags(output.decode("utf-8", "surrogateescape"))
    except ValueError as e:
        r["faults"].append("output not in the writer's form: %s" % e)
        flags = set()
    r["flags"] = sorted(flags)
    again = os.path.join(tmpdir, "%d.svg" % os.getpid())
    with open(again, "wb") as f:
        f.write(output)
    second = Run([svgfill, again], env, timeout)
    r["seconds"] += second.seconds
    fault = second.fault(timeout)
    if fault:
        r["faults"].append("second reading: " + fault)
        r["crashed"] = True
    elif second.stdout != first.stdout:
        if flags:
            r["differed"] = sorted(flags)
        elif prefix_changes_namespace(data, output, second):
            r["flags"] = ["prefix-changes-namespace"]
            r["differed"] = ["prefix-changes-namespace"]
        elif second.status == 2:
            r["faults"].append("the output is refused when read again: " + second.first_line())
        else:
            r["faults"].append("the output read again differs: " +
                               byte_difference(first.stdout, second.stdout))
    os.unlink(again)

    # (c) the trees as expat reads them.
    try:
        expected = Tree(data, True)
        r["changes"] = sorted(expected.changes)
    except ExpatRefusal as e:
        expected = e
    try:
        got = Tree(output, False)
    except ExpatRefusal as e:
        got = e
    if isinstance(expected, Tree) and isinstance(got, Tree):
        if expected.digest == got.digest:
            r["equivalent"] = True
        elif (Tree(data, True, element_namespaces=False).digest ==
              Tree(output, False, element_namespaces=False).digest):
            r["prefix_dropped"] = True
        else:
            a, b = Tree(data, True, keep=True), Tree(output, False, keep=True)
            r["faults"].append("expat reads another tree from the output: " +
                               first_difference(a.events, b.events))
    elif isinstance(got, Tree):
        r["expat"] = "expat refuses the input: " + expected.message
    elif isinstance(expected, Tree):
        if got.unbound:
            r["unbound"] = got.message
        else:
            r["faults"].append("expat reads the input but refuses the output: " + got.message)
    else:
        r["expat"] = "expat refuses the input and the output: " + expected.message
    return r


def merge_message(message, path, name=None):
    """svgfill's message as svgfill-merge words it: the reader's messages name the template
    ("PATH: line 3: ..." or, read from standard input, `name`), without the reader's own
    "xml: "; file errors stay as they are."""
    if message.startswith(("open ", "read ")) or message == "out of memory":
        return message
    syntax = "XML syntax error on line "
    if message.startswith(syntax):
        message = "line " + message[len(syntax):]
    for prefix in ("xml: ", "xmltree: "):
        if message.startswith(prefix):
            message = message[len(prefix):]
    name = name or path
    if os.path.getsize(path) == 0:
        return name + ": the file is empty"
    return name + ": " + message


# ---------------------------------------------------------------------------------------------
# (f) and (g): reading in pieces (pieces.py).

# Feedings that once gave another document than the whole reading, or a refusal (fixed since):
# run on every run besides the random ones, in memory and through the pipe. "cuts": the cuts of
# one feeding each; "every": pieces of that many bytes (in memory only); "seeds": random
# feedings with the seeds 1 to N in memory, and 1 to PIPE_SEEDS of them through the pipe.
FIXED_PIECES = {
    # Cut there, an attribute came back renamed: y="3208.4" as x="3208.4".
    "inkscape-tutorials/tutorial-tips.fa.svg": {"cuts": [[126919], [126926]]},
    # Read in pieces, it was refused: "element <text> closed by </tspan>".
    "inkscape-tutorials/tutorial-elements.id.svg": {"every": [1, 7], "seeds": 64},
}
PIPE_SEEDS = 8


def fixed_options(fixed, seeds):
    """The options of read_in_pieces for a file of FIXED_PIECES."""
    options = ["--seeds", str(max(seeds, fixed.get("seeds", 0)))]
    for cuts in fixed.get("cuts", []):
        options += ["--cuts", ",".join(map(str, cuts))]
    for piece in fixed.get("every", []):
        options += ["--every", str(piece)]
    return options


def pipe_feedings(name, size, index, every):
    """The (what, cuts) of (g) for a file: seed 1 for every `every`-th file, and a file of
    FIXED_PIECES its own cuts and seeds."""
    fixed = FIXED_PIECES.get(name)
    if fixed:
        feedings = [("cuts " + ",".join(map(str, c)), c) for c in fixed.get("cuts", [])]
        seeds = range(1, min(PIPE_SEEDS, fixed.get("seeds", 0)) + 1)
        return feedings + [("seed %d" % s, pieces.random_cuts(size, s)) for s in seeds]
    if every and index % every == 0:
        return [("seed 1", pieces.random_cuts(size, 1))]
    return []


def build_name(tool):
    """The build a read_in_pieces belongs to: the name of the folder above its tests/."""
    return os.path.basename(os.path.dirname(os.path.dirname(tool)))


def add_pieces_result(r, results):
    """(f): puts what each build's read_in_pieces said of a file ({build: result}) into its
    dict."""
    same = True
    for build, result in sorted(results.items()):
        where = "read in pieces (%s build)" % build
        same = same and result is not None and "fault" not in result and "difference" not in result
        if result is None:
            r["faults"].append(where + ": read_in_pieces gave no result")
            continue
        if "fault" in result:
            r["faults"].append("%s: %s" % (where, result["fault"]))
            continue
        r["feedings"] = r.get("feedings", 0) + result["feedings"]
        r["pieces"] = r.get("pieces", 0) + result["pieces"]
        if "difference" in result:
            r["faults"].append("%s, %s" % (where, result["difference"]))
        status, length, first_line = r.get("svgfill", (None, 0, ""))
        if status == 0 and result["length"] != length:
            r["faults"].append("%s, whole: %d bytes where svgfill wrote %d"
                               % (where, result["length"], length))
            same = False
        elif status == 2 and "panic: " + result["message"].split("\n")[0] != first_line:
            r["faults"].append("%s, whole: %r where svgfill said %r"
                               % (where, result["message"], first_line))
            same = False
        elif status not in (0, 2):
            same = False
    if same:
        r["pieces_same"] = True


def merge_difference(command, merged, timeout, path, name=None):
    """(e): how svgfill-merge --allow-missing --rename foo=bar FILE (or the file from standard
    input, the template then called `name`) differs from svgfill FILE, or None."""
    if merged.timed_out:
        return "no result within %.0f s (a hang?)" % timeout
    if SANITIZER_REPORT.search(merged.stderr.decode("utf-8", "replace")):
        return "sanitizer report: " + merged.first_line()
    if merged.status != command.status:
        return "exit status %d where svgfill's is %d; stderr: %s" % (
            merged.status, command.status, merged.first_line())
    if command.status == 0:
        if merged.stderr:
            return "standard error: " + merged.first_line()
        if merged.stdout != command.stdout:
            return "other bytes than svgfill's: " + byte_difference(command.stdout, merged.stdout)
        return None
    wanted = "svgfill-merge: " + merge_message(command.first_line()[len("panic: "):], path, name)
    if merged.stdout:
        return "%d bytes on standard output with exit status 2" % len(merged.stdout)
    if merged.first_line() != wanted:
        return "message %r where %r was wanted" % (merged.first_line(), wanted)
    return None


def prefix_changes_namespace(data, output, second):
    """The fuzzer's last exception: the second reading refuses a missing namespace, or puts a
    name into another namespace than the first reading did."""
    if second.status == 2:
        return ", namespace " in second.first_line() and second.first_line().endswith(" is missing")
    try:
        first_tree = svgfill_namespaces(raw_elements(data))
    except ExpatRefusal:
        return False  # cannot tell: reported as a difference
    return svgfill_namespaces(written_elements(output.decode("utf-8", "surrogateescape"))) != first_tree


def byte_difference(a, b):
    i = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
    return "first at byte %d: %r became %r (lengths %d and %d)" % (
        i, a[max(0, i - 40):i + 40], b[max(0, i - 40):i + 40], len(a), len(b))


# ---------------------------------------------------------------------------------------------
# (d) The list of refused files.

def read_list(path):
    expected = {}
    if not os.path.exists(path):
        return expected
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, _, message = line.partition("\t")
            expected[name] = message
    return expected


LIST_HEADER = """\
# Files of the Debian packages that svgfill refuses, with the first line of its message:
# package-relative path, a tab, the message. Written by tests/corpora/check_corpora.py --update.
"""


def write_list(path, refused):
    with open(path, "w", encoding="utf-8") as f:
        f.write(LIST_HEADER)
        for name in sorted(refused):
            f.write("%s\t%s\n" % (name, refused[name]))


# ---------------------------------------------------------------------------------------------

def selects(pattern, name):
    """A name on the command line selects the files whose name ends with it; one that ends in
    "/" selects the files in such a directory."""
    if pattern.endswith("/"):
        return ("/" + pattern) in ("/" + name) or name.startswith(pattern)
    return name.endswith(pattern)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("names", nargs="*",
                        help="run only the files whose name ends so (a directory: ends in /)")
    parser.add_argument("--svgfill", default=os.path.join(ROOT, "build", "asan", "svgfill"))
    parser.add_argument("--merge", help="the svgfill-merge to compare (default: beside svgfill)")
    parser.add_argument("--pieces", metavar="PATH", action="append",
                        help="a build's read_in_pieces, once for each build to run (default: "
                             "tests/read_in_pieces beside svgfill, and build/gcc's when it is "
                             "there)")
    parser.add_argument("--seeds", type=int, default=3,
                        help="random feedings of every file in memory (f), default 3")
    parser.add_argument("--pipe-every", type=int, default=12, metavar="K",
                        help="every K-th file through a pipe in pieces (g), default 12; 0: none "
                             "but those of FIXED_PIECES")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--timeout", type=float, default=60.0,
                        help="seconds for one run of svgfill on a small file (default 60); "
                             "each MB of the file adds 30 more")
    parser.add_argument("--file", action="append", default=[], metavar="PATH",
                        help="check this file instead of the packages' (repeatable); no list")
    parser.add_argument("--list", default=DEFAULT_LIST, help="the list of refused files")
    parser.add_argument("--update", action="store_true", help="rewrite the list of refused files")
    parser.add_argument("--verbose", action="store_true",
                        help="name the files of every exception and change")
    args = parser.parse_args()
    if args.update and (args.names or args.file):
        parser.error("--update rewrites the whole list: name no files")
    svgfill = os.path.abspath(args.svgfill)
    if not os.access(svgfill, os.X_OK):
        parser.error("no svgfill at %s (cmake --preset asan && cmake --build --preset asan)"
                     % svgfill)
    merge = os.path.abspath(args.merge or os.path.join(os.path.dirname(svgfill), "svgfill-merge"))
    if not os.access(merge, os.X_OK):
        parser.error("no svgfill-merge at %s" % merge)
    tools = [os.path.abspath(t) for t in args.pieces or []]
    if not tools:
        tools = [os.path.join(os.path.dirname(svgfill), "tests", "read_in_pieces")]
        optimised = os.path.join(ROOT, "build", "gcc", "tests", "read_in_pieces")
        if os.access(optimised, os.X_OK) and optimised != tools[0]:
            tools.append(optimised)
    for tool in tools:
        if not os.access(tool, os.X_OK):
            parser.error("no read_in_pieces at %s" % tool)
    args.builds = [build_name(t) for t in tools]
    env = sanitizer_environment()
    started = time.monotonic()

    tmpdir = tempfile.mkdtemp(prefix="svgfill-corpora-")
    try:
        if args.file:
            entries = [(p, p, os.path.getsize(p)) for p in args.file]
            aliases = []
        else:
            entries, aliases = corpus(tmpdir)
        if args.names:
            entries = [e for e in entries if any(selects(n, e[0]) for n in args.names)]
            if not entries:
                parser.error("no file's name matches any of: " + " ".join(args.names))
        piped = {e[0]: pipe_feedings(e[0], e[2], i, args.pipe_every)
                 for i, e in enumerate(sorted(entries))}
        entries.sort(key=lambda e: -e[2])  # the largest first, for an even spread
        results, piece_results = [], {}
        with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
            # (f) in groups of files, one run of read_in_pieces each; (a)-(e) and (g) per file.
            readings = args.seeds + 1
            groups = [([e], fixed_options(FIXED_PIECES[e[0]], args.seeds))
                      for e in entries if e[0] in FIXED_PIECES]
            groups += [(g, ["--seeds", str(args.seeds)]) for g in pieces.batches(
                [e for e in entries if e[0] not in FIXED_PIECES])]
            sizes = {name: size for name, _, size in entries}
            in_pieces = {pool.submit(pieces.read_in_pieces, tool, [(n, p) for n, p, *_ in g],
                                     options, env, args.timeout +
                                     30.0 * readings * sum(sizes[n] for n, *_ in g) / 1e6): tool
                         for tool in tools for g, options in groups}
            futures = list(in_pieces)
            futures += [pool.submit(check_file, name, path, svgfill, merge, env,
                                    args.timeout + 30.0 * size / 1e6, tmpdir, piped[name])
                        for name, path, size in entries]
            for future in concurrent.futures.as_completed(futures):
                if future in in_pieces:
                    build = build_name(in_pieces[future])
                    for name, result in future.result().items():
                        piece_results.setdefault(name, {})[build] = result
                else:
                    results.append(future.result())
        for r in results:
            found = piece_results.get(r["name"], {})
            add_pieces_result(r, {b: found.get(b) for b in args.builds})
    finally:
        shutil.rmtree(tmpdir, ignore_errors=True)
    results.sort(key=lambda r: r["name"])
    elapsed = time.monotonic() - started
    return report(results, aliases, args, elapsed)


def compare_list(listed, results, whole):
    """(d): the differences between the list and what was refused, as (name, what)."""
    refused = {r["name"]: r["refused"] for r in results if "refused" in r}
    crashed = {r["name"] for r in results if r.get("crashed")}
    run = {r["name"] for r in results}
    differences = []
    for name in sorted(set(listed) | set(refused)):
        if name not in run:
            if whole:
                differences.append((name, "in the list, but no such file in the packages"))
        elif name not in listed:
            differences.append((name, "refused, and not in the list: " + refused[name]))
        elif name not in refused:
            if name not in crashed:  # a crash or hang is reported as such
                differences.append((name, "in the list, but accepted (listed: %s)" % listed[name]))
        elif listed[name] != refused[name]:
            differences.append((name, "refused with another message: listed %r, now %r"
                                % (listed[name], refused[name])))
    return differences


def report(results, aliases, args, elapsed):
    failures = [(r["name"], f) for r in results for f in r["faults"]]
    refused = {r["name"]: r["refused"] for r in results if "refused" in r}
    if args.update:
        write_list(args.list, refused)
        print("wrote %s: %d refused files" % (os.path.relpath(args.list), len(refused)))
    elif not args.file:
        failures += compare_list(read_list(args.list), results, not args.names)

    accepted = [r for r in results if r.get("accepted")]
    print()
    print("svgfill %s over the SVG files of %s" % (os.path.relpath(args.svgfill),
                                                   ", ".join(PACKAGES)))
    print("  files              %6d  (and %d symbolic links to them, not run again)"
          % (len(results), len(aliases)))
    print("  accepted           %6d" % len(accepted))
    print("  refused            %6d" % len(refused))
    print("  crashed or hung    %6d  (a signal, a sanitizer report, a time-out, a bad exit)"
          % sum(1 for r in results if r.get("crashed")))
    print("  equivalent (c)     %6d  of the accepted, as expat reads input and output"
          % sum(1 for r in accepted if r.get("equivalent")))
    print("  svgfill-merge (e)  %6d  gave svgfill's bytes or message with --rename foo=bar"
          % sum(1 for r in results if r.get("merge_same")))
    print("  in pieces (f)      %6d  gave the whole reading's text or message in every feeding: "
          "%d feedings, %d pieces, builds %s" % (sum(1 for r in results if r.get("pieces_same")),
                                                 sum(r.get("feedings", 0) for r in results),
                                                 sum(r.get("pieces", 0) for r in results),
                                                 ", ".join(args.builds)))
    print("  through a pipe (g) %6d  gave it through svgfill-merge - fed in pieces: %d feedings"
          % (sum(1 for r in results if r.get("piped")),
             sum(r.get("piped", 0) for r in results)))
    print("  (b) exceptions to an unchanged second reading: files where one holds / where the "
          "second reading did differ")
    for key in SECOND_READING_EXCEPTIONS:
        holds = [r["name"] for r in accepted if key in r["flags"]]
        differed = set(r["name"] for r in accepted if key in r["differed"])
        print("    %-26s %5d / %d" % (key, len(holds), len(differed)))
        if args.verbose:
            for n in holds:
                print("        %s%s" % (n, "  (differed)" if n in differed else ""))
    print("  (c) documented changes that made a difference (files)")
    for key in DOCUMENTED_CHANGES:
        names = [r["name"] for r in accepted if key in r["changes"]]
        print("    %-26s %5d" % (key, len(names)))
        if args.verbose:
            for n in names:
                print("        %s" % n)
    unbound = [r for r in results if "unbound" in r]
    print("    %-26s %5d  (expat refuses the output; not a failure)"
          % ("namespace-unbound", len(unbound)))
    for r in unbound:
        print("        %s: %s" % (r["name"], r["unbound"]))
    dropped = [r["name"] for r in results if r.get("prefix_dropped")]
    print("    %-26s %5d  (an element written without its prefix; not a failure)"
          % ("element-prefix-dropped", len(dropped)))
    for name in dropped:
        print("        %s" % name)
    disagreements = [r for r in results if "expat" in r]
    print("  expat disagreements %5d  (not a failure)" % len(disagreements))
    for r in disagreements:
        print("        %s: %s" % (r["name"], r["expat"]))
    slowest = max(results, key=lambda r: r.get("seconds", 0), default=None)
    if slowest:
        print("  slowest file        %s, %.1f s for its readings" % (slowest["name"],
                                                                    slowest["seconds"]))
    print("  time taken          %.1f s with %d jobs; svgfill ran for %.1f s of it in all"
          % (elapsed, args.jobs, sum(r.get("seconds", 0) for r in results)))

    if failures:
        print()
        print("FAILURES (%d, in %d files):" % (len(failures), len({n for n, _ in failures})))
        for name, what in failures:
            print("  %s: %s" % (name, what))
        print("Rerun one file: python3 tests/corpora/check_corpora.py NAME "
              "(tests/corpora/README.md)")
    failed = len({n for n, _ in failures})
    print("corpora: %d passed, %d failed" % (max(0, len(results) - failed), failed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
