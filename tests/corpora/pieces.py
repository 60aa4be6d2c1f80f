"""Reading the corpora in pieces, for check_corpora.py (tests/corpora/README.md).

(f) read_in_pieces (tests/corpora/read_in_pieces.cpp, built beside the tests) fills many files
in one process, each read whole and then in random pieces in memory, and says for each whether
every feeding gave the whole reading's text and message.
(g) feed_pipe hands a file to a command's standard input through a real pipe in the same random
pieces, one piece at a time: it writes a piece and waits until the reader has taken all of it
before writing the next, so that every read gets at most one piece and the reader waits in
read() for the next.
"""
import array
import fcntl
import os
import subprocess
import tempfile
import termios
import time

MASK = (1 << 64) - 1


class CutRandom:
    """splitmix64, as CutRandom in tests/support/random_pieces.h."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def between(self, low, high):
        return low + self.next() % (high - low + 1)


def random_piece_size(random):
    kind = random.between(0, 99)
    if kind < 60:
        return random.between(1, 16)
    if kind < 85:
        return random.between(17, 256)
    if kind < 95:
        return random.between(257, 4096)
    return random.between(4097, 3 * 4096)


def random_cuts(size, seed):
    """RandomCuts of tests/support/random_pieces.h: the same cuts for the same seed and size,
    so that a difference through the pipe can be read again in memory with --seed."""
    random = CutRandom(seed * 0x2545F4914F6CDD1D + size)
    cuts = []
    at = random_piece_size(random)
    while at < size:
        cuts.append(at)
        at += random_piece_size(random)
    for block in (4096, 8192):
        at = block - 4 + random.between(0, 8)
        if at < size:
            cuts.append(at)
    return sorted(set(cuts))


# ---------------------------------------------------------------------------------------------
# (f) In memory.

def unescape_field(s):
    """A message as read_in_pieces writes it in one field: \\\\, \\t and \\n."""
    out, i = [], 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            out.append({"\\": "\\", "t": "\t", "n": "\n"}.get(s[i + 1], s[i + 1]))
            i += 2
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


def read_in_pieces(tool, files, options, env, timeout):
    """Runs `tool` with `options` on `files`, a list of (name, path): {name: result}, where a
    result is a dict with "feedings", "pieces", "length" (-1 when refused) and "message" of the
    whole reading, and "difference" ("FEEDING: how") when a feeding differed, or "fault" when the
    tool crashed, hung or gave no line for the file. A crash is put on the first file without
    a line, and the files after it are run again."""
    results = {}
    left = list(files)
    while left:
        args = [tool] + options + [path for _, path in left]
        try:
            p = subprocess.run(args, capture_output=True, env=env, timeout=timeout,
                               stdin=subprocess.DEVNULL)
            stdout, stderr, status = p.stdout, p.stderr, p.returncode
        except subprocess.TimeoutExpired as e:
            stdout, stderr, status = e.stdout or b"", e.stderr or b"", None
        lines = [l.split("\t") for l in stdout.decode("utf-8", "surrogateescape").splitlines()]
        lines = [l for l in lines if l[0] in ("same", "differs", "unreadable")]
        for (name, _), fields in zip(left, lines):
            if fields[0] == "unreadable":
                results[name] = {"fault": "read_in_pieces cannot read it: " + fields[-1]}
                continue
            result = {"feedings": int(fields[2]), "pieces": int(fields[3]),
                      "length": int(fields[4]), "message": unescape_field(fields[5])}
            if fields[0] == "differs":
                result["difference"] = "%s: %s" % (fields[6], fields[7])
            results[name] = result
        left = left[len(lines):]
        if not left:
            break
        if status is None:
            what = "no result within %.0f s (a hang?)" % timeout
        else:
            text = stderr.decode("utf-8", "replace").strip().splitlines()
            what = "exit status %s; stderr: %s" % (status, " | ".join(text[:6]))
        results[left[0][0]] = {"fault": "read_in_pieces: " + what}
        left = left[1:]
    return results


def batches(entries, files_per_batch=64, bytes_per_batch=4 << 20):
    """`entries` (name, path, size) in groups for one run of read_in_pieces each."""
    group, size = [], 0
    for name, path, length in entries:
        if group and (len(group) == files_per_batch or size + length > bytes_per_batch):
            yield group
            group, size = [], 0
        group.append((name, path))
        size += length
    if group:
        yield group


# ---------------------------------------------------------------------------------------------
# (g) Through a pipe.

class PipeTimeout(Exception):
    pass


def wait_until_taken(fd, process, deadline):
    """Returns when the pipe `fd` writes to is empty; raises BrokenPipeError when the reader
    has ended, PipeTimeout after `deadline`."""
    waiting = array.array("i", [0])
    while True:
        fcntl.ioctl(fd, termios.FIONREAD, waiting, True)
        if waiting[0] == 0:
            return
        if process.poll() is not None:
            raise BrokenPipeError
        if time.monotonic() > deadline:
            raise PipeTimeout
        time.sleep(0.00005)


def feed_pipe(args, data, cuts, env, timeout):
    """Runs `args` with `data` on standard input, written in the pieces that `cuts` make:
    (status or None on a time-out, stdout, stderr, seconds)."""
    started = time.monotonic()
    deadline = started + timeout
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=out, stderr=err, env=env)
        fd = process.stdin.fileno()
        status = None
        try:
            edges = [0] + cuts + [len(data)]
            for begin, end in zip(edges, edges[1:]):
                piece = memoryview(data)[begin:end]
                while piece:
                    piece = piece[os.write(fd, piece):]
                wait_until_taken(fd, process, deadline)
        except BrokenPipeError:
            pass  # the reader stopped reading: it refused the document, or failed
        except PipeTimeout:
            process.kill()
        try:
            process.stdin.close()
        except BrokenPipeError:
            pass
        try:
            status = process.wait(timeout=max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        if time.monotonic() > deadline:
            status = None
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read(), time.monotonic() - started
