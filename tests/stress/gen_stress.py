#!/usr/bin/env python3
"""Stress inputs for svgfill: huge, deep, wide and truncated documents.

    gen_stress.py generate CASE DIR          writes DIR/CASE.svg and DIR/CASE.expected
    gen_stress.py run CASE SVGFILL DIR --peak-memory HELPER [--factor F] [--slack-mb S]
                      [--per-node N]
                                             generates CASE, runs the command on it, checks it

SVGFILL is svgfill-merge for the case merge_out_of_memory.

Each case is a document with the text or the error that the command must give for it. `run`
checks standard output (the filled document and a line feed), the first line of standard error
and the exit status, and that the command's peak resident memory stays below
FACTOR * input size + SLACK megabytes (plus PER_NODE bytes for every node of the tree, where a
case's nodes outnumber its bytes, and PER_NAME bytes for every distinct name, where a case is
mostly names). Correctness only: the time it prints is for the record.
"""

import argparse
import os
import re
import subprocess
import sys
import time

MB = 1 << 20
PEAK_MEMORY = None  # the helper that starts the command and reports its peak memory
DECL = b'<?xml version="1.0"?>'
INKSCAPE = b'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"'


class Case:
    """A document and what the command must make of it."""

    def __init__(self, document, output=None, error=None, nodes=0, names=0):
        self.document = document
        self.output = output  # the filled document, without the command's line feed
        self.error = error  # the message after "panic: "
        self.nodes = nodes  # how many tree nodes the document makes, roughly
        self.names = names  # how many distinct names it holds, where they are most of it


def deep(depth=1_000_000):
    # The innermost element carries the label and is renamed; every other one is a plain <g>.
    opening = b'<svg ' + INKSCAPE + b'>' + b'<g>' * (depth - 2)
    closing = b'</g>' * (depth - 2) + b'</svg>'
    document = opening + b'<t inkscape:label="foo"/>' + closing
    output = DECL + opening + b'<bar inkscape:label="foo"></bar>' + closing
    return Case(document, output, nodes=depth)


def siblings(count=1_000_000):
    # Every thousandth sibling is labelled; text between siblings at every hundredth.
    parts_in, parts_out = [], []
    for i in range(count):
        if i % 1000 == 0:
            parts_in.append(b'<g inkscape:label="foo" id="g%d"/>' % i)
            parts_out.append(b'<bar inkscape:label="foo" id="g%d"></bar>' % i)
        elif i % 100 == 0:
            parts_in.append(b'<g/>\n')
            parts_out.append(b'<g></g>\n')
        else:
            parts_in.append(b'<g/>')
            parts_out.append(b'<g></g>')
    head = b'<svg ' + INKSCAPE + b'>'
    document = head + b''.join(parts_in) + b'</svg>'
    output = DECL + head + b''.join(parts_out) + b'</svg>'
    return Case(document, output, nodes=count + count // 100)


def attributes(count=100_000, declarations=10_000):
    # One element: 10,000 prefixes each bound to its own namespace, then 100,000 attributes, a
    # tenth of them in those namespaces. The element itself is written with one of the prefixes,
    # keeps it, and is renamed by its label.
    decls = [b' xmlns:p%d="urn:x:%d"' % (i, i) for i in range(declarations)]
    attrs = []
    for i in range(count):
        if i % 10 == 0:
            attrs.append(b' p%d:a%d="%d"' % (i // 10 % declarations, i, i))
        else:
            attrs.append(b' a%d="v%d"' % (i, i))
    rest = b' ' + INKSCAPE + b' inkscape:label="foo"' + b''.join(decls) + b''.join(attrs)
    document = b'<p7:e' + rest + b'/>'
    output = DECL + b'<p7:bar' + rest + b'></p7:bar>'
    return Case(document, output, names=count + declarations)


def nested(opening, depth, closing=lambda i: b'</g>', names=0):
    """`depth` elements nested in the root, opening(i) and closing(i) for each, and innermost a
    labelled element, which is renamed; every other element is written as it was read."""
    opened = b''.join(opening(i) for i in range(depth))
    closed = b''.join(closing(i) for i in reversed(range(depth)))
    head = b'<svg ' + INKSCAPE + b'>' + opened
    tail = closed + b'</svg>'
    document = head + b'<t inkscape:label="foo"/>' + tail
    output = DECL + head + b'<bar inkscape:label="foo"></bar>' + tail
    return Case(document, output, nodes=depth, names=names)


# Nested namespace declarations: each element of the nesting declares the prefix a again, with a
# namespace name of its own; many prefixes, each its own; the default namespace, each its own;
# a prefix of its own each, which the element's name is written with. Their records in the
# reader (the bindings in scope and what each element's end undoes, the prefix recorded for
# each namespace, the names) must take memory in step with the input, whatever the names. The
# names counted are all that an element adds to the reader's tables: names as written, prefixes,
# namespace names, and qualified names.
def nested_prefix(depth=500_000):
    # u<i>
    return nested(lambda i: b'<g xmlns:a="u%d">' % i, depth, names=depth)


def nested_prefixes(depth=500_000):
    # xmlns:a<i>, a<i>, and the attribute's qualified name
    return nested(lambda i: b'<g xmlns:a%d="u">' % i, depth, names=3 * depth)


def nested_default(depth=500_000):
    # u<i>, and the element's qualified name in it
    return nested(lambda i: b'<g xmlns="u%d">' % i, depth, names=2 * depth)


def nested_prefixed_elements(depth=500_000):
    # p<i>:g, p<i>, xmlns:p<i>, u<i>, and the qualified names of the element and the attribute
    return nested(lambda i: b'<p%d:g xmlns:p%d="u%d">' % (i, i, i), depth,
                  closing=lambda i: b'</p%d:g>' % i, names=6 * depth)


# Deep nesting where every element has an attribute of a name of its own and two of the usual.
def deep_attributes(depth=500_000):
    # a<i>, and its qualified name
    return nested(lambda i: b'<g id="g%d" a%d="x" x="%d">' % (i, i, i), depth, names=2 * depth)


# A piece of text with references, quotes and non-ASCII characters, as read and as written.
TEXT_IN = b'lorem "q" &apos;s&apos; &amp; &lt;b&gt; &#233;&#x10348; \xc3\xa9\xe2\x82\xac\t\r\n'
TEXT_OUT = b'lorem &#34;q&#34; &#39;s&#39; &amp; &lt;b&gt; \xc3\xa9\xf0\x90\x8d\x88 \xc3\xa9\xe2\x82\xac\t\n'


def repeated(piece_in, piece_out, size):
    """Both pieces as often as `piece_in` takes to reach `size` bytes."""
    count = size // len(piece_in) + 1
    return piece_in * count, piece_out * count


def text(size=64 * MB):
    body_in, body_out = repeated(TEXT_IN, TEXT_OUT, size)
    document = b'<svg ' + INKSCAPE + b'><t inkscape:label="foo">' + body_in + b'</t></svg>'
    output = (DECL + b'<svg ' + INKSCAPE + b'><bar inkscape:label="foo">' + body_out +
              b'</bar></svg>')
    return Case(document, output)


def attribute_value(size=64 * MB):
    # In apostrophes, so that the double quotes in the value stay literal.
    piece_in = TEXT_IN.replace(b'&apos;', b'&#39;')
    body_in, body_out = repeated(piece_in, TEXT_OUT, size)
    document = b"<svg " + INKSCAPE + b" inkscape:label='foo' d='" + body_in + b"'/>"
    output = (DECL + b'<bar ' + INKSCAPE + b' inkscape:label="foo" d="' + body_out +
              b'"></bar>')
    return Case(document, output)


def instructions(count=100_000):
    # Half before the root element, after the declaration, and half inside it; each is written
    # back with its pseudo-attributes re-quoted.
    half = count // 2
    before_in = b''.join(b"<?p%d a='%d' b=\"x\"?>\n" % (i % 7, i) for i in range(half))
    before_out = b''.join(b'<?p%d a="%d" b="x"?>\n' % (i % 7, i) for i in range(half))
    inside_in = b''.join(b"<?q n='%d'  m?>" % i for i in range(count - half))
    inside_out = b''.join(b'<?q n="%d"?>' % i for i in range(count - half))
    head = DECL + b'\n'
    document = (head + before_in + b'<svg ' + INKSCAPE + b'><g inkscape:label="foo">' +
                inside_in + b'</g></svg>')
    output = (head + before_out + b'<svg ' + INKSCAPE + b'><bar inkscape:label="foo">' +
              inside_out + b'</bar></svg>')
    return Case(document, output, nodes=count)


# A small template for the truncation case, in pieces: each piece's kind says what a cut inside
# it gives. "markup": the input ends inside a tag, declaration, comment or reference; "text":
# character data, where a cut inside a character makes it malformed UTF-8; "cdata": the content
# and the closing "]]>" of a CDATA section.
TEMPLATE_HEAD = [
    ('markup', b'<?xml version="1.0" encoding="UTF-8" standalone="no"?>'),
    ('text', b'\n'),
    ('markup', b'<!-- drawn by hand, \xc3\xa9 -->'),
    ('text', b'\n'),
]
TEMPLATE_BODY = [
    ('markup', b'<svg xmlns="http://www.w3.org/2000/svg" ' + INKSCAPE +
     b'\n     xmlns:svg="http://www.w3.org/2000/svg" width="10">'),
    ('text', b'\n  '),
    ('markup', b'<g inkscape:label="foo" id="g1">'),
    ('text', b'caf\xc3\xa9 \xe2\x82\xac '),
    ('markup', b'&amp;'),
    ('text', b' \xf0\x9f\x98\x80'),
    ('markup', b'<svg:rect x="1"/>'),
    ('markup', b'<![CDATA['),
    ('cdata', b'<b> & \xc3\xa9]]>'),
    ('markup', b'</g>'),
    ('text', b'\r\n  '),
    ('markup', b'<?pi a="1"?>'),
    ('markup', b'</svg>'),
]
TEMPLATE_TAIL = [('text', b'\n'), ('markup', b'<!-- end -->'), ('text', b'\n')]
# The head and body as the command writes them: the attributes of the root re-spaced, the
# labelled element renamed, the empty element with an end tag, CR LF read as LF.
TEMPLATE_WRITTEN = (
    b'<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n'
    b'<!-- drawn by hand, \xc3\xa9 -->\n'
    b'<svg xmlns="http://www.w3.org/2000/svg" ' + INKSCAPE +
    b' xmlns:svg="http://www.w3.org/2000/svg" width="10">\n  '
    b'<bar inkscape:label="foo" id="g1">caf\xc3\xa9 \xe2\x82\xac &amp; \xf0\x9f\x98\x80'
    b'<svg:rect x="1"></svg:rect><![CDATA[<b> & \xc3\xa9]]></bar>\n  <?pi a="1"?></svg>')


def truncations():
    """Every prefix of the template, with the text or error that it must give."""
    pieces = TEMPLATE_HEAD + TEMPLATE_BODY + TEMPLATE_TAIL
    document = b''.join(p for _, p in pieces)
    head = b''.join(p for _, p in TEMPLATE_HEAD)
    body_end = len(head) + sum(len(p) for _, p in TEMPLATE_BODY)
    # Where each piece starts and ends, with its kind; the cuts after which a document is whole.
    starts, at = [], 0
    for kind, piece in pieces:
        starts.append((at, at + len(piece), kind))
        at += len(piece)
    whole_after = {body_end, body_end + 1, body_end + 1 + len(b'<!-- end -->'), len(document)}

    cases = []
    for cut in range(len(document) + 1):
        prefix = document[:cut]
        line = 1 + prefix.count(b'\n')
        eof = 'XML syntax error on line %d: unexpected EOF' % line
        if cut in whole_after:
            cases.append((cut, Case(prefix, TEMPLATE_WRITTEN + document[body_end:cut])))
            continue
        if cut <= len(head) and any(cut in (s, e) for s, e, _ in starts):
            # Between pieces, before the root element: no element at all.
            cases.append((cut, Case(prefix, error='xmltree: invalid XML document')))
            continue
        error = eof
        for s, e, kind in starts:
            if kind == 'cdata' and s <= cut < e:
                error = 'XML syntax error on line %d: unexpected EOF in CDATA section' % line
            elif kind == 'text' and s < cut < e and not is_utf8(prefix[s:cut]):
                error = 'XML syntax error on line %d: invalid UTF-8' % line
        cases.append((cut, Case(prefix, error=error)))
    return cases


def is_utf8(data):
    try:
        data.decode('utf-8')
        return True
    except UnicodeDecodeError:
        return False


def out_of_memory_document():
    """A document of many small elements, and its filled text."""
    elements_in = b''.join(b'<rect id="r%d" x="%d" width="20" style="fill:#%06x"/>\n' % (i, i % 997, i)
                           for i in range(120_000))
    elements_out = elements_in.replace(b'"/>\n', b'"></rect>\n')
    head = b'<svg ' + INKSCAPE + b'><g inkscape:label="foo">'
    document = head + elements_in + b'</g></svg>'
    output = DECL + b'<svg ' + INKSCAPE + b'><bar inkscape:label="foo">' + elements_out + b'</bar></svg>'
    return document, output


def run_out_of_memory(svgfill, directory):
    """Runs the command under limits of its address space from far too small to enough: each run
    ends with the whole document or with the failure output for "out of memory", never with a
    crash or a part of the document. Returns the list of problems."""
    import resource
    document, output = out_of_memory_document()
    path = os.path.join(directory, 'out_of_memory.svg')
    with open(path, 'wb') as f:
        f.write(document)
    problems, outcomes = [], set()
    for limit_mb in (4, 8, 12, 16, 24, 32, 48, 64, 96, 128, 256, 512):
        def limit(size=limit_mb * MB):
            resource.setrlimit(resource.RLIMIT_AS, (size, size))
        proc = subprocess.run([svgfill, path], capture_output=True, preexec_fn=limit)
        first = proc.stderr.split(b'\n', 1)[0]
        if proc.returncode == 0 and proc.stdout == output + b'\n' and not proc.stderr:
            outcomes.add('filled')
        elif proc.returncode == 2 and not proc.stdout and first == b'panic: out of memory':
            outcomes.add('out of memory')
        elif proc.returncode == 127 or (proc.returncode == 2 and not proc.stdout and limit_mb <= 8
                                        and b'out of memory' not in proc.stderr):
            # Too little even to load the program: the loader's own failure, not ours.
            outcomes.add('not started')
        else:
            problems.append('out_of_memory: at %d MB: status %d, %d bytes out, stderr %r' % (
                limit_mb, proc.returncode, len(proc.stdout), proc.stderr[:200]))
    os.remove(path)
    for wanted in ('filled', 'out of memory'):
        if wanted not in outcomes:
            problems.append('out_of_memory: no limit gave "%s"' % wanted)
    print('out_of_memory: outcomes %s' % sorted(outcomes))
    return problems


def merge_out_of_memory_inputs():
    """A template whose many elements carry one label and whose one text carries another, and
    rows that give the text a value of 8 MB and then a short one; the two documents expected."""
    rects = [(b'<rect inkscape:label="r" x="0" width="20" style="fill:#%06x"' % i,
              b' id="e%d"' % i) for i in range(100_000)]
    template = (b'<svg ' + INKSCAPE + b'><text inkscape:label="t">T</text>' +
                b''.join(a + b + b'/>\n' for a, b in rects) + b'</svg>')
    values = [(b'1', b'v' * (8 * MB)), (b'2', b'short')]
    rows = b'r@x,t\n' + b''.join(x + b',' + text + b'\n' for x, text in values)
    documents = []
    for x, text in values:
        body = b''.join(a.replace(b'x="0"', b'x="' + x + b'"') + b + b'></rect>\n' for a, b in rects)
        documents.append(DECL + b'<svg ' + INKSCAPE + b'><text inkscape:label="t">' + text +
                         b'</text>' + body + b'</svg>\n')
    return template, rows, documents


def run_merge_out_of_memory(merge, directory):
    """svgfill-merge under the same limits: every run writes both documents whole, or ends with
    "svgfill-merge: out of memory" (after the row, when it was its value) and status 2, leaving only whole documents and no temporary
    file; never an abort. Returns the list of problems."""
    import resource
    import shutil
    merge = os.path.abspath(merge)
    template, rows, documents = merge_out_of_memory_inputs()
    work = os.path.join(directory, 'merge_out_of_memory')
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for name, data in (('t.svg', template), ('rows.csv', rows)):
        with open(os.path.join(work, name), 'wb') as f:
            f.write(data)
    out = os.path.join(work, 'out')
    problems, outcomes = [], set()
    for limit_mb in (4, 8, 12, 16, 20, 24, 32, 40, 48, 56, 64, 80, 96, 128, 256, 512):
        os.mkdir(out)

        def limit(size=limit_mb * MB):
            resource.setrlimit(resource.RLIMIT_AS, (size, size))
        proc = subprocess.run([merge, '--rows', 'rows.csv', '--out', 'out/{n}.svg', 't.svg'],
                              cwd=work, capture_output=True, preexec_fn=limit)
        left = {}
        for name in os.listdir(out):
            with open(os.path.join(out, name), 'rb') as f:
                left[name] = f.read()
        shutil.rmtree(out)
        whole = {'%d.svg' % (i + 1): d for i, d in enumerate(documents)}
        partial = sorted(n for n in left if whole.get(n) != left[n])
        if partial:
            problems.append('merge_out_of_memory: at %d MB: left %s, not whole documents' % (
                limit_mb, partial))
        if proc.returncode == 0 and left == whole and not proc.stderr:
            outcomes.add('written')
        elif proc.returncode == 2 and re.fullmatch(
                rb'svgfill-merge: (rows\.csv: row [12] \(line [23]\): )?out of memory\n', proc.stderr):
            outcomes.add('out of memory')
        elif proc.returncode == 127 or (proc.returncode < 0 and limit_mb <= 8 and not proc.stderr):
            # Too little even to load the program: the loader's own failure, not ours.
            outcomes.add('not started')
        else:
            problems.append('merge_out_of_memory: at %d MB: status %d, stderr %r' % (
                limit_mb, proc.returncode, proc.stderr[:200]))
    shutil.rmtree(work)
    for wanted in ('written', 'out of memory'):
        if wanted not in outcomes:
            problems.append('merge_out_of_memory: no limit gave "%s"' % wanted)
    print('merge_out_of_memory: outcomes %s' % sorted(outcomes))
    return problems


def run_refused_text(svgfill, directory, limit_mb):
    """Character data of 50 MB of NUL bytes, refused only where it ends: the reading must hold
    none of it meanwhile. Then endless input (/dev/zero, all NUL bytes): the command refuses it
    in the same small memory."""
    problems = []
    path = os.path.join(directory, 'refused_text.svg')
    with open(path, 'wb') as f:
        f.write(b'<r>')
        f.write(bytes(50 * MB))
        f.write(b'</r>')
    proc = run_command(svgfill, path)
    os.remove(path)
    first = proc.stderr.split(b'\n', 1)[0]
    if proc.returncode != 2 or first != b'panic: XML syntax error on line 1: illegal character code U+0000':
        problems.append('refused_text: status %d, %r' % (proc.returncode, first[:200]))
    print('refused_text: 50 MB refused, peak RSS %.1f MB, limit %d MB' % (
        proc.peak_kb / 1024, limit_mb))
    if proc.peak_kb > limit_mb * 1024:
        problems.append('refused_text: peak RSS %.1f MB over %d MB' % (proc.peak_kb / 1024, limit_mb))

    # The refused text ends the reading once it has run 64 MiB past the refused character.
    endless = os.path.join(directory, 'endless.svg')
    os.symlink('/dev/zero', endless)
    proc = run_command(svgfill, endless)
    os.remove(endless)
    first = proc.stderr.split(b'\n', 1)[0]
    print('endless: /dev/zero refused with status %d, peak RSS %.1f MB' % (
        proc.returncode, proc.peak_kb / 1024))
    if proc.returncode != 2 or first != b'panic: XML syntax error on line 1: illegal character code U+0000':
        problems.append('endless: status %d, %r' % (proc.returncode, first[:200]))
    if proc.peak_kb > limit_mb * 1024:
        problems.append('endless: peak RSS %.1f MB over %d MB' % (proc.peak_kb / 1024, limit_mb))
    return problems


CASES = {
    'deep': deep,
    'siblings': siblings,
    'attributes': attributes,
    'nested_prefix': nested_prefix,
    'nested_prefixes': nested_prefixes,
    'nested_default': nested_default,
    'nested_prefixed_elements': nested_prefixed_elements,
    'deep_attributes': deep_attributes,
    'text': text,
    'attribute_value': attribute_value,
    'instructions': instructions,
}


class Outcome:
    def __init__(self, returncode, stdout, stderr, peak_kb):
        self.returncode, self.stdout, self.stderr, self.peak_kb = returncode, stdout, stderr, peak_kb


def run_command(svgfill, path):
    """Runs the command on `path`; its outputs, exit status and own peak resident memory.

    The command is started by the peak_memory helper: started from here, it would report as its
    own the peak memory of this interpreter, which holds the input and the expected output."""
    out_path, err_path, report_path = path + '.out', path + '.err', path + '.peak'
    with open(out_path, 'wb') as out, open(err_path, 'wb') as err:
        helper = subprocess.run([PEAK_MEMORY, report_path, svgfill, path], stdout=out, stderr=err)
    with open(report_path) as report:
        returncode, peak_kb = (int(word) for word in report.read().split())
    if helper.returncode != 0:
        raise RuntimeError('peak_memory failed with status %d' % helper.returncode)
    with open(out_path, 'rb') as out, open(err_path, 'rb') as err:
        outcome = Outcome(returncode, out.read(), err.read(), peak_kb)
    for name in (out_path, err_path, report_path):
        os.remove(name)
    return outcome


def check(name, case, proc):
    """None when the command did what the case says, else a description of the difference."""
    if case.error is not None:
        first = proc.stderr.split(b'\n', 1)[0].decode('utf-8', 'replace')
        if proc.returncode != 2 or proc.stdout or first != 'panic: ' + case.error:
            return '%s: wanted status 2 and "panic: %s", got status %d and "%s" (%d bytes out)' % (
                name, case.error, proc.returncode, first, len(proc.stdout))
        return None
    if proc.returncode != 0 or proc.stderr:
        return '%s: wanted success, got status %d: %s' % (
            name, proc.returncode, proc.stderr[:300].decode('utf-8', 'replace'))
    want = case.output + b'\n'
    if proc.stdout != want:
        at = next((i for i, (a, b) in enumerate(zip(proc.stdout, want)) if a != b),
                  min(len(proc.stdout), len(want)))
        return '%s: output differs at byte %d of %d (wanted %d): got %r, wanted %r' % (
            name, at, len(proc.stdout), len(want), proc.stdout[max(0, at - 40):at + 40],
            want[max(0, at - 40):at + 40])
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    sub = parser.add_subparsers(dest='command', required=True)
    gen = sub.add_parser('generate')
    gen.add_argument('case', choices=sorted(CASES) + ['truncated'])
    gen.add_argument('dir')
    run = sub.add_parser('run')
    run.add_argument('case', choices=sorted(CASES) + ['truncated', 'out_of_memory',
                                                      'merge_out_of_memory', 'refused_text'])
    run.add_argument('svgfill')
    run.add_argument('dir')
    run.add_argument('--factor', type=float, default=6.0)
    run.add_argument('--slack-mb', type=float, default=50.0)
    run.add_argument('--per-node', type=float, default=0.0)
    run.add_argument('--per-name', type=float, default=0.0)
    run.add_argument('--peak-memory', required=True,
                     help='the peak_memory helper, which starts the command and measures it')
    args = parser.parse_args()
    global PEAK_MEMORY
    PEAK_MEMORY = args.peak_memory
    os.makedirs(args.dir, exist_ok=True)

    if args.case in ('out_of_memory', 'merge_out_of_memory', 'refused_text'):
        if args.case == 'out_of_memory':
            problems = run_out_of_memory(args.svgfill, args.dir)
        elif args.case == 'merge_out_of_memory':
            problems = run_merge_out_of_memory(args.svgfill, args.dir)
        else:
            problems = run_refused_text(args.svgfill, args.dir, args.slack_mb)
        for problem in problems:
            print(problem, file=sys.stderr)
        return 1 if problems else 0
    if args.case == 'truncated':
        cases = [('truncated at %d' % cut, case) for cut, case in truncations()]
    else:
        cases = [(args.case, CASES[args.case]())]
    if args.command == 'generate':
        for name, case in cases:
            stem = os.path.join(args.dir, name.replace(' ', '_'))
            with open(stem + '.svg', 'wb') as f:
                f.write(case.document)
            with open(stem + '.expected', 'wb') as f:
                f.write(case.output + b'\n' if case.error is None else
                        ('panic: ' + case.error + '\n').encode())
        return 0

    failures = []
    peak_kb, input_size, nodes, names, seconds = 0, 0, 0, 0, 0.0
    path = os.path.join(args.dir, args.case + '.svg')
    for name, case in cases:
        with open(path, 'wb') as f:
            f.write(case.document)
        started = time.monotonic()
        proc = run_command(args.svgfill, path)
        seconds += time.monotonic() - started
        if proc.peak_kb > peak_kb:
            peak_kb, input_size, nodes, names = (proc.peak_kb, len(case.document), case.nodes,
                                                 case.names)
        problem = check(name, case, proc)
        if problem:
            failures.append(problem)
            if len(failures) >= 10:
                break
    os.remove(path)

    limit = (args.factor * input_size + args.slack_mb * MB + args.per_node * nodes +
             args.per_name * names)
    # The command's time is reported for the record only; nothing depends on it.
    print('%s: %d case(s), input %.1f MB, peak RSS %.1f MB, limit %.1f MB, command %.2f s' % (
        args.case, len(cases), input_size / MB, peak_kb * 1024 / MB, limit / MB, seconds))
    if peak_kb * 1024 > limit:
        failures.append('%s: peak RSS %.1f MB over the limit %.1f MB' % (
            args.case, peak_kb * 1024 / MB, limit / MB))
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
