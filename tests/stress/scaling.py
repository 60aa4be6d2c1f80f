#!/usr/bin/env python3
"""Inputs that a document can use to make the reader slow, each against a control input of the
same size and shape that it cannot: the CPU time of the first may be at most RATIO times that of
the second, so that the bound holds on any machine, loaded or not, and in any build.

    scaling.py CASE SVGFILL DIR [--ratio R] [--runs N]

Cases:
  colliding_names      element names that share their length and their first and last eight
                       bytes (what a hash of a few bytes would put on one chain), against names
                       that differ in their first bytes
  declarations         one element with many prefix declarations, against as many ordinary
                       attributes of the same length
  nested_declarations  deeply nested elements each declaring a new prefix, against the same
                       nesting with an ordinary attribute each
  label_namespaces     labelled elements that each bind the prefix inkscape to a namespace name
                       of their own (so that the label has as many qualified names), against the
                       same elements binding another prefix so, the label's bound once

Each input is run RUNS times and its shortest CPU time (user and system, of the command alone)
counts. Both must also come back exactly as written.
"""

import argparse
import os
import subprocess
import sys

DECL = b'<?xml version="1.0"?>'


def colliding_names(count=200_000):
    # The names differ only in the middle; the control's differ in their first bytes.
    def case(pattern):
        names = [pattern % i for i in range(count)]
        document = b'<r>' + b''.join(b'<%s/>' % n for n in names) + b'</r>'
        output = DECL + b'<r>' + b''.join(b'<%s></%s>' % (n, n) for n in names) + b'</r>'
        return document, output
    return case(b'aaaaaaaa%06xzzzzzzzz'), case(b'x%06xaaaaaaazzzzzzzz')


def declarations(count=200_000):
    def case(pattern):
        attributes = b''.join(pattern % (i, i) for i in range(count))
        return b'<r' + attributes + b'/>', DECL + b'<r' + attributes + b'></r>'
    return case(b' xmlns:p%d="urn:x:%d"'), case(b' aaaaa:p%d="urn:x:%d"')


def nested_declarations(depth=200_000):
    def case(pattern):
        document = b''.join(pattern % (i, i) for i in range(depth)) + b'</e>' * depth
        return document, DECL + document
    return case(b'<e xmlns:p%d="u%d">'), case(b'<e aaaaa:p%d="u%d">')


def label_namespaces(count=200_000):
    # Every element declares a namespace name of its own and carries the label "foo", so is
    # renamed. In the test that declaration binds inkscape, giving the label as many qualified
    # names; in the control it binds another prefix, and the root binds inkscape once.
    def case(root_prefix, prefix):
        head = b'<r xmlns:%s="urn:x">' % root_prefix
        def elements(name, end):
            return b''.join(b'<%s xmlns:%s="urn:%08d" inkscape:label="foo"%s' % (name, prefix, i, end)
                            for i in range(count))
        document = head + elements(b'g', b'/>') + b'</r>'
        output = DECL + head + elements(b'bar', b'></bar>') + b'</r>'
        return document, output
    return case(b'inkscapf', b'inkscape'), case(b'inkscape', b'inkscapf')


CASES = {
    'colliding_names': colliding_names,
    'label_namespaces': label_namespaces,
    'declarations': declarations,
    'nested_declarations': nested_declarations,
}


def cpu_seconds(svgfill, path, output, runs):
    """The shortest CPU time of `runs` runs of the command on `path`, which must print `output`
    and a line feed."""
    proc = subprocess.run([svgfill, path], capture_output=True)
    if proc.returncode != 0 or proc.stdout != output + b'\n':
        raise SystemExit('%s: status %d, %d bytes out (wanted %d): %r' % (
            path, proc.returncode, len(proc.stdout), len(output) + 1, proc.stderr[:200]))
    best = None
    for _ in range(runs):
        before = os.times()
        subprocess.run([svgfill, path], stdout=subprocess.DEVNULL, check=True)
        after = os.times()
        seconds = (after.children_user - before.children_user) + (
            after.children_system - before.children_system)
        best = seconds if best is None else min(best, seconds)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('case', choices=sorted(CASES))
    parser.add_argument('svgfill')
    parser.add_argument('dir')
    parser.add_argument('--ratio', type=float, default=3.0)
    parser.add_argument('--runs', type=int, default=3)
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)

    test, control = CASES[args.case]()
    times = []
    for name, (document, output) in (('test', test), ('control', control)):
        path = os.path.join(args.dir, '%s.%s.svg' % (args.case, name))
        with open(path, 'wb') as f:
            f.write(document)
        times.append(cpu_seconds(args.svgfill, path, output, args.runs))
        os.remove(path)
    test_s, control_s = times
    # A floor keeps a very fast control from making the ratio noise.
    ratio = test_s / max(control_s, 0.02)
    print('%s: %.3f s against %.3f s for the control, ratio %.2f (at most %.1f)' % (
        args.case, test_s, control_s, ratio, args.ratio))
    if ratio > args.ratio:
        print('%s: the reader is %.1f times slower than on the control' % (args.case, ratio),
              file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
