#!/usr/bin/env python3
"""Write RESULTS.md and results.svg from the raw results of bench/bench.py.

  report.py RESULTS_JSON [--out DIR]     (default DIR: bench/)

Everything svgfill is compared on is a ratio svgfill / peer: below 1 svgfill needs less
(fewer instructions, less time, less memory).  The chart is drawn here, as plain SVG.
1 MB = 1,000,000 bytes.  Python 3 standard library only.
"""

import argparse
import json
import math
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

ROWS = ["inkscape", "tiny", "text", "paths", "decoding-1252", "decoding-sjis", "small", "merge"]
PEERS = ["pugixml", "pugixml-static", "pugixml-static-pie", "pugixml-compact", "iconv+pugixml", "expat", "xmllint",
         "xmlstarlet", "cat"]
PEER_LABEL = {
    "pugixml": "pugixml", "pugixml-static": "pugixml static",
    "pugixml-static-pie": "pugixml static-pie", "pugixml-compact": "pugixml compact",
    "iconv+pugixml": "iconv + pugixml", "expat": "expat", "xmllint": "xmllint",
    "xmlstarlet": "xmlstarlet", "cat": "cat",
}
COLORS = {
    "pugixml": "#1f77b4", "pugixml-static": "#17becf", "pugixml-static-pie": "#bcbd22",
    "pugixml-compact": "#9467bd",
    "iconv+pugixml": "#8c564b", "expat": "#2ca02c", "xmllint": "#ff7f0e", "xmlstarlet": "#d62728",
    "cat": "#7f7f7f", "svgfill": "#000000",
}
MARKERS = {
    "pugixml": "circle", "pugixml-static": "square", "pugixml-static-pie": "triangle",
    "pugixml-compact": "diamond",
    "iconv+pugixml": "triangle", "expat": "circle", "xmllint": "square", "xmlstarlet": "diamond",
    "cat": "triangle",
}
MB = 1_000_000
NOT_DECODING = "†"


# --- numbers ----------------------------------------------------------------------------------------

def ratio_text(x):
    if x is None:
        return "—"
    if x >= 100:
        return "%.0f" % x
    if x >= 10:
        return "%.1f" % x
    if x >= 0.1:
        return "%.2f" % x
    return "%.3f" % x


def wall_summary(w):
    """Median, first and third quartile of the paired ratios."""
    r = sorted(w["ratios"])
    if len(r) >= 4:
        q1, _, q3 = statistics.quantiles(r, n=4, method="inclusive")
    else:
        q1, q3 = r[0], r[-1]
    return statistics.median(r), q1, q3


def ratios(shape, res):
    """{peer: (instructions, wall median, wall q1, wall q3, memory)} for one shape.  The merge
    workload compares svgfill-merge with the per-row sides, per badge."""
    tools = res.get("tools", {})
    merge = shape == "merge"
    sub = tools.get("svgfill-merge" if merge else "svgfill", {})
    ir_key = "ir_per_row" if merge else "ir"
    out = {}
    for p in PEERS:
        t = tools.get(p + "-per-row" if merge else p)
        if t is None or not sub:
            continue
        ir = sub[ir_key] / t[ir_key] if ir_key in sub and t.get(ir_key) else None
        rss = sub["rss_kib"] / t["rss_kib"] if "rss_kib" in sub and t.get("rss_kib") else None
        wall = wall_summary(t["wall"]) if "wall" in t else (None, None, None)
        out[p] = (ir, wall[0], wall[1], wall[2], rss)
    return out


def mb(nbytes):
    return nbytes / MB


def size_text(entry, unit):
    if unit == "elements":
        return "%s elements, %.1f MB" % (format(int(entry["size"]), ","), mb(entry["bytes"]))
    return "%.1f MB" % mb(entry["bytes"])


# --- the chart ----------------------------------------------------------------------------------------

def esc(s):
    return str(s).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def marker(kind, x, y, color, r=5.0):
    if kind == "circle":
        return '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (x, y, r, color)
    if kind == "square":
        return '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' % (x - r * 0.85, y - r * 0.85, r * 1.7, r * 1.7, color)
    if kind == "diamond":
        return '<path d="M %.1f %.1f l %.1f %.1f l %.1f %.1f l %.1f %.1f z" fill="%s"/>' % (
            x, y - r * 1.2, r * 1.2, r * 1.2, -r * 1.2, r * 1.2, -r * 1.2, -r * 1.2, color)
    return '<path d="M %.1f %.1f l %.1f %.1f l %.1f 0 z" fill="%s"/>' % (
        x, y - r * 1.1, r * 1.1, r * 2.0, -r * 2.2, color)


def chart(results):
    shapes = results["shapes"]
    rows = [s for s in ROWS if s in shapes and ratios(s, shapes[s])]
    table = {s: ratios(s, shapes[s]) for s in rows}
    peers = [p for p in PEERS if any(p in table[s] for s in rows)]
    growth = shapes.get("growth")
    has_growth = bool(growth and growth.get("sizes"))

    W = 1180
    panel_w, left, top = 280, 130, 78
    row_h = 44
    # One log scale for the three panels, whole decades around every ratio.
    vals = [v[i] for s in rows for v in table[s].values() for i in (0, 1, 4) if v[i]]
    lo = min([-1] + [math.floor(math.log10(v)) for v in vals])
    hi = max([1] + [math.ceil(math.log10(v)) for v in vals])
    panels_h = max(1, len(rows)) * row_h
    legend_y = top + panels_h + 52
    g_top = legend_y + 60
    g_h = 230 if has_growth else 0
    H = g_top + g_h + (70 if has_growth else 10)
    o = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
         'font-family="DejaVu Sans, Verdana, sans-serif" font-size="12">' % (W, H, W, H),
         '<rect width="%d" height="%d" fill="#ffffff"/>' % (W, H),
         '<text x="16" y="26" font-size="17" font-weight="bold">svgfill against its peers: svgfill / peer '
         '(below 1: svgfill needs less)</text>',
         '<text x="16" y="46" fill="#555555">%s</text>' % esc(
             "log scale; each mark is one peer; instructions on the smaller inputs, time (median of paired "
             "runs) and memory on the full ones")]
    titles = [("instructions", 0), ("wall time", 1), ("peak memory", 4)]
    for k, (title, idx) in enumerate(titles):
        x0 = left + k * (panel_w + 40)

        def X(v, x0=x0):
            v = min(max(v, 10 ** lo), 10 ** hi)
            return x0 + (math.log10(v) - lo) / (hi - lo) * panel_w

        o.append('<text x="%.1f" y="%d" font-weight="bold" text-anchor="middle">%s</text>' % (x0 + panel_w / 2, top - 14, title))
        o.append('<rect x="%.1f" y="%d" width="%.1f" height="%d" fill="#eef6ee"/>' % (x0, top, X(1) - x0, panels_h))
        o.append('<rect x="%.1f" y="%d" width="%.1f" height="%d" fill="#f8eeee"/>' % (X(1), top, x0 + panel_w - X(1), panels_h))
        for v in [10.0 ** e for e in range(lo, hi + 1)]:
            o.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="%s" stroke-width="%s"/>' % (
                X(v), top, X(v), top + panels_h, "#333333" if v == 1 else "#cccccc", "1.5" if v == 1 else "1"))
            o.append('<text x="%.1f" y="%d" text-anchor="middle" fill="#555555">%s</text>' % (
                X(v), top + panels_h + 16, ("%g" % v) if v < 1e4 else "1e%d" % round(math.log10(v))))
        for i, s in enumerate(rows):
            y = top + i * row_h + row_h / 2
            if i % 2 == 1:
                o.append('<rect x="%.1f" y="%.1f" width="%d" height="%d" fill="#000000" fill-opacity="0.035"/>' % (
                    x0, y - row_h / 2, panel_w, row_h))
            if k == 0:
                o.append('<text x="%d" y="%.1f" text-anchor="end" dominant-baseline="middle">%s</text>' % (
                    left - 10, y, esc(s)))
            present = [p for p in peers if p in table[s] and table[s][p][idx] is not None]
            for j, p in enumerate(present):
                dy = (j - (len(present) - 1) / 2) * 4.2
                o.append(marker(MARKERS[p], X(table[s][p][idx]), y + dy, COLORS[p]))
            if not present:
                o.append('<text x="%.1f" y="%.1f" fill="#999999" dominant-baseline="middle">not measured</text>' % (x0 + 8, y))
    # The legend.
    x = left
    for p in peers:
        o.append(marker(MARKERS[p], x, legend_y - 4, COLORS[p]))
        o.append('<text x="%.1f" y="%d">%s</text>' % (x + 10, legend_y, esc(PEER_LABEL[p])))
        x += 20 + 7.5 * len(PEER_LABEL[p]) + 18
    o.append('<text x="%d" y="%d" fill="#555555">%s</text>' % (
        left, legend_y + 22, esc("green: svgfill needs less than the peer; red: more. small: per file; merge: per badge.")))

    if has_growth:
        sizes = growth["sizes"]
        xs = [z["bytes"] / MB for z in sizes]
        tools = [t for t in ("svgfill", "pugixml") if all("ir" in z["tools"].get(t, {}) for z in sizes)]
        mems = [t for t in ("svgfill", "pugixml") if all("rss_kib" in z["tools"].get(t, {}) for z in sizes)]
        gw = 400
        for k, (title, key, tl, fn, unit) in enumerate([
                ("growth: instructions per byte", "ir", tools, lambda z, t: z["tools"][t]["ir"] / z["bytes"], ""),
                ("growth: peak memory per input byte", "rss_kib", mems,
                 lambda z, t: z["tools"][t]["rss_kib"] * 1024 / z["bytes"], "")]):
            x0 = left + k * (gw + 150)
            o.append('<text x="%.1f" y="%d" font-weight="bold" text-anchor="middle">%s</text>' % (x0 + gw / 2, g_top - 12, title))
            vals = [fn(z, t) for z in sizes for t in tl]
            if not vals:
                o.append('<text x="%d" y="%d" fill="#999999">not measured</text>' % (x0, g_top + 20))
                continue
            ymax = max(vals) * 1.15
            step = nice_step(ymax / 5)
            ymax = step * math.ceil(ymax / step)
            lx0, lx1 = math.log2(xs[0]), math.log2(xs[-1]) if xs[-1] > xs[0] else math.log2(xs[0]) + 1

            def GX(v, x0=x0, lx0=lx0, lx1=lx1):
                return x0 + (math.log2(v) - lx0) / (lx1 - lx0) * gw if lx1 > lx0 else x0 + gw / 2

            def GY(v, ymax=ymax):
                return g_top + g_h - v / ymax * g_h

            o.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#cccccc"/>' % (x0, g_top, gw, g_h))
            v = 0.0
            while v <= ymax + 1e-9:
                o.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#eeeeee"/>' % (x0, GY(v), x0 + gw, GY(v)))
                o.append('<text x="%d" y="%.1f" text-anchor="end" dominant-baseline="middle" fill="#555555">%s</text>' % (
                    x0 - 6, GY(v), "%g" % round(v, 6)))
                v += step
            for xv in xs:
                o.append('<text x="%.1f" y="%d" text-anchor="middle" fill="#555555">%s</text>' % (
                    GX(xv), g_top + g_h + 16, "%g" % round(xv, 1)))
            o.append('<text x="%.1f" y="%d" text-anchor="middle" fill="#555555">input size, MB (log scale)</text>' % (
                x0 + gw / 2, g_top + g_h + 34))
            for t in tl:
                pts = " ".join("%.1f,%.1f" % (GX(x), GY(fn(z, t))) for x, z in zip(xs, sizes))
                o.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="2"/>' % (pts, COLORS[t]))
                for x, z in zip(xs, sizes):
                    o.append('<circle cx="%.1f" cy="%.1f" r="3.5" fill="%s"/>' % (GX(x), GY(fn(z, t)), COLORS[t]))
                last = sizes[-1]
                o.append('<text x="%.1f" y="%.1f" fill="%s" dominant-baseline="middle">%s</text>' % (
                    x0 + gw + 6, GY(fn(last, t)), COLORS[t], t))
    o.append("</svg>")
    return "\n".join(o) + "\n"


def nice_step(x):
    if x <= 0:
        return 1
    e = 10 ** math.floor(math.log10(x))
    for m in (1, 2, 2.5, 5, 10):
        if m * e >= x:
            return m * e
    return 10 * e


# --- the text -----------------------------------------------------------------------------------------

def md_table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "|".join(["---"] + ["---:"] * (len(header) - 1)) + "|"]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(out)


# --- the goals ---------------------------------------------------------------------------------------

# The speed and memory goals, each a test of the results: (what, the figure as text, met, the
# shape it is measured on); a goal the run did not measure is left out.
def goal_rows(results, table):
    shapes = results["shapes"]
    rows = []

    def ratio(s, p, i):
        v = table.get(s, {}).get(p)
        return None if v is None else v[i]

    def check(shape, what, value, limit, text, at_least=False):
        if value is None:
            return
        rows.append((what, text % value, value >= limit if at_least else value <= limit, shape))

    # A wall-time goal: the median of the paired ratios, and their quartiles, which say whether
    # a miss is more than the spread of the pairs.
    def check_wall(shape, what, peer, limit):
        v = table.get(shape, {}).get(peer)
        if v is None or v[1] is None:
            return
        median, q1, q3 = v[1], v[2], v[3]
        text = "%s (%s–%s)" % (ratio_text(median), ratio_text(q1), ratio_text(q3))
        if median > limit and q1 <= limit:
            text += ", the limit within the quartiles"
        rows.append((what, text, median <= limit, shape))

    ink = shapes.get("inkscape", {})
    sub = ink.get("tools", {}).get("svgfill", {})
    if sub:
        times = [t for tool in ink["tools"].values() for t in tool.get("wall", {}).get("subject_s", [])]
        if times:
            check("inkscape", "inkscape: at least 1 GB/s of input", ink["full"]["bytes"] / statistics.median(times) / 1e9,
                  1.0, "%.2f GB/s", at_least=True)
        if "ir" in sub:
            check("inkscape", "inkscape: at most 5 instructions a byte", sub["ir"] / ink["cg"]["bytes"], 5.0, "%.1f")
        check_wall("inkscape", "inkscape: at most 5 times cat's wall time", "cat", 5.0)
    for s in ("tiny", "text"):
        check(s, "%s: at most 0.5 of pugixml's instructions" % s, ratio(s, "pugixml", 0), 0.5, "%.2f")
    check("small", "small files: at most 1.0 of pugixml static-pie's instructions",
          ratio("small", "pugixml-static-pie", 0), 1.0, "%.2f")
    check_wall("small", "small files: at most 1.0 of pugixml static-pie's wall time",
               "pugixml-static-pie", 1.0)
    check("decoding-1252", "windows-1252: at most 0.25 of iconv + pugixml's instructions",
          ratio("decoding-1252", "iconv+pugixml", 0), 0.25, "%.2f")
    check("decoding-sjis", "Shift_JIS: at most 0.4 of iconv + pugixml's instructions",
          ratio("decoding-sjis", "iconv+pugixml", 0), 0.4, "%.2f")
    sub = ink.get("tools", {}).get("svgfill", {})
    if "rss_kib" in sub:
        check("inkscape", "inkscape: peak memory at most 1.05 times the input",
              sub["rss_kib"] * 1024 / ink["full"]["bytes"], 1.05, "%.2f")
    over = [(s, v[4]) for s, v in ((s, table[s].get("pugixml-compact")) for s in table) if v and v[4]]
    if over:
        worst = max(over, key=lambda x: x[1])
        rows.append(("every shape: peak memory at most pugixml compact's",
                     "%.2f at most (%s)" % (worst[1], worst[0]), worst[1] <= 1.0, worst[0]))
    return rows


def goals(results, table, add):
    rows = goal_rows(results, table)
    if not rows:
        return
    add("## Goals\n")
    add("The speed and memory goals, each with this run's figure; below the table, for each shape "
        "with a goal not met, where svgfill's instructions go (`bench/stages.py`: callgrind's "
        "count of each function, inlined code included, put into stages by the function's "
        "name).\n")
    add(md_table(["goal", "this run", "met"], [[w, t, "yes" if ok else "**no**"] for w, t, ok, _ in rows]) + "\n")
    profiles = results.get("profiles", {})
    # The stages explain instructions and time; memory has its own note below.
    unmet = {shape for what, _, ok, shape in rows if not ok and "memory" not in what}
    for s in ("inkscape", "tiny", "text", "decoding-1252", "decoding-sjis"):
        pr = profiles.get(s)
        if s not in unmet or not pr:
            continue
        total = sum(pr["stages"].values())
        add("**%s**, by stage: instructions a byte (share)\n" % s)
        srows = [[k, "%.2f" % (v / pr["bytes"]), "%.0f%%" % (100 * v / total)]
                 for k, v in sorted(pr["stages"].items(), key=lambda x: -x[1]) if v / total >= 0.005]
        add(md_table(["stage", "a byte", "share"], srows) + "\n")
    # Memory on a decoding shape: the tree keeps the text decoded, which may take more bytes
    # than the input's encoding did.
    for w, _, ok, shape in rows:
        st = results["shapes"].get(shape, {}).get("cg", {}).get("stats", {})
        if not ok and "memory" in w and shape.startswith("decoding") and st.get("utf8_bytes"):
            add("**%s**, memory: svgfill keeps the document decoded, in UTF-8: %.1f MB of it from "
                "%.1f MB of input (%.2f times), where pugixml keeps the input's bytes as they "
                "came.\n" % (shape, st["utf8_bytes"] / MB, st["bytes"] / MB, st["utf8_bytes"] / st["bytes"]))
    small = profiles.get("small")
    if "small" in unmet and small and small.get("files"):
        peer = small.get("peer", {})
        add("**small files**, instructions per file on %d of the files (every 10th): start-up (a "
            "document of one empty element), the content once more when its names and kinds of "
            "token are known (second copy), and what the first appearance of them adds (first "
            "seen)%s\n" % (small["files"], ", beside pugixml static-pie's totals" if peer else ""))
        srows = []
        for k in sorted(small["first seen"], key=lambda k: -abs(small["first seen"][k])):
            cells = [small[c][k] for c in ("start-up", "second copy", "first seen")]
            if max(abs(x) for x in cells) >= 500:
                srows.append([k] + [format(int(round(x)), ",") for x in cells])
        srows.append(["**all of svgfill**"] + [format(int(round(sum(small[c].values()))), ",")
                                                for c in ("start-up", "second copy", "first seen")])
        if peer:
            srows.append(["**all of pugixml static-pie**"] + [format(int(round(peer[c])), ",")
                                                               for c in ("start-up", "second copy", "first seen")])
        add(md_table(["stage", "start-up", "second copy", "first seen"], srows) + "\n")


def report(results, svg_name):
    shapes = results["shapes"]
    env = results.get("env", {})
    notes = results.get("notes", {})
    rows = [s for s in ROWS if s in shapes and ratios(s, shapes[s])]
    table = {s: ratios(s, shapes[s]) for s in rows}
    peers = [p for p in PEERS if any(p in table[s] for s in rows)]
    opts = env.get("options", {})
    L = []
    add = L.append
    add("# Benchmark results\n")
    add("Reproduce with `%s` (as root on Debian 12, so that it can install what it needs; it took "
        "%s minutes here). Everything below was written by `bench/report.py` from the raw results "
        "(`build/bench/raw/results.json`); `bench/README.md` says how each figure is measured.\n"
        % (env.get("command", "bench/run.sh"), env.get("minutes", "?")))
    add("![svgfill / peer per shape, and growth with size](%s)\n" % svg_name)
    add("Every figure is a ratio **svgfill / peer**: below 1 svgfill needs less than the peer (fewer "
        "instructions, less time, less memory), above 1 more. `—`: not run for that shape.\n")

    def shape_name(s):
        return s + {"small": " (per file)", "merge": " (per badge)"}.get(s, "")

    def cell(s, p, i):
        if p not in table[s]:
            return "—"
        v = table[s][p][i]
        mark = NOT_DECODING if s.startswith("decoding") and p.startswith("pugixml") else ""
        return ratio_text(v) + mark

    goals(results, table, add)

    hdr = ["shape"] + [PEER_LABEL[p] for p in peers]
    add("## Instructions\n")
    sizes = []
    for s in rows:
        r = shapes[s]
        if "cg" in r and "full" in r and r["cg"]["bytes"] != r["full"]["bytes"]:
            sizes.append("%s on %s instead of %s" % (s, size_text(r["cg"], r.get("unit")),
                                                     size_text(r["full"], r.get("unit"))))
    add("Callgrind's total instruction count (Ir), of all processes of a pipeline; they repeat "
        "from run to run (exactly for svgfill, pugixml and expat, within about 0.1%% for libxml2's "
        "tools and pipes). They are counted on a smaller input of the same generator than "
        "the one timed (%s), since instructions grow linearly with the input (see growth).\n"
        % ("; ".join(sizes) if sizes else "none here"))
    add(md_table(hdr, [[shape_name(s)] + [cell(s, p, 0) for p in peers] for s in rows]) + "\n")
    add("## Wall time\n")
    pairs = opts.get("pairs", "?")
    add("The median of %s paired ratios: svgfill and the peer run one after the other, the order "
        "alternating from pair to pair, on the full-size input with the output going to /dev/null; "
        "the ratio of each pair's times, and in brackets the first and third quartile of those "
        "ratios.\n" % pairs)

    def wall_cell(s, p):
        if p not in table[s] or table[s][p][1] is None:
            return "—"
        _, m, q1, q3, _ = table[s][p]
        mark = NOT_DECODING if s.startswith("decoding") and p.startswith("pugixml") else ""
        return "%s%s (%s–%s)" % (ratio_text(m), mark, ratio_text(q1), ratio_text(q3))

    add(md_table(hdr, [[shape_name(s)] + [wall_cell(s, p) for p in peers] for s in rows]) + "\n")
    add("## Peak memory\n")
    add("Peak resident memory (`/usr/bin/time -f %M`) on the full-size input; of a pipeline, the sum "
        "of its processes' peaks; of the small files, the mean of the files' peaks.\n")
    add(md_table(hdr, [[shape_name(s)] + [cell(s, p, 4) for p in peers] for s in rows]) + "\n")
    if any(s.startswith("decoding") for s in rows):
        add("%s pugixml does not decode: it reads the windows-1252 or Shift_JIS bytes as if they were "
            "UTF-8 (it checks nothing) and writes them back as they were, so its output stays in the "
            "input's encoding. `iconv + pugixml` is the same job with the decoding done first.\n" % NOT_DECODING)

    # svgfill's own figures.
    add("## svgfill itself\n")
    add("The inputs, and svgfill's absolute figures: instructions per input byte (on the counted "
        "input), peak memory in MB and as a multiple of the input's size (on the timed input). "
        "Elements, attributes and character data are counted on the counted input; character "
        "data is the text other than white space between elements, as a share of the document's "
        "bytes (both in UTF-8).\n")
    srows = []
    for s in rows:
        if s == "merge":
            continue
        r = shapes[s]
        sub = r["tools"].get("svgfill", {})
        if s == "small":
            inp = r["input"]
            per = inp["bytes"] / inp["files"]
            srows.append([
                "small", "%d files, %.1f KB each on average" % (inp["files"], per / 1000), "the same",
                "—", "—", "—",
                "%.1f (%s per file)" % (sub["ir"] / inp["bytes"], format(int(sub["ir"] / inp["files"]), ",")) if "ir" in sub else "—",
                "%.2f (mean per file)" % (sub["rss_kib"] * 1024 / MB) if "rss_kib" in sub else "—", "—"])
            continue
        st = r["cg"].get("stats", {})
        srows.append([
            s, size_text(r["full"], r.get("unit")), size_text(r["cg"], r.get("unit")),
            format(st["elements"], ",") if st else "—",
            "%.2f" % (st["attributes"] / st["elements"]) if st else "—",
            "%.0f%%" % (100 * st["text_bytes"] / st.get("utf8_bytes", st["bytes"])) if st else "—",
            "%.1f" % (sub["ir"] / r["cg"]["bytes"]) if "ir" in sub else "—",
            "%.1f" % (sub["rss_kib"] * 1024 / MB) if "rss_kib" in sub else "—",
            "%.2f" % (sub["rss_kib"] * 1024 / r["full"]["bytes"]) if "rss_kib" in sub else "—",
        ])
    add(md_table(["shape", "timed input", "counted input", "elements", "attributes / element",
                  "character data", "instructions / byte", "peak MB", "peak / input"], srows) + "\n")
    add("What the shapes are:\n")
    for s in rows:
        add("- **%s**: %s." % (s, shapes[s].get("about", "")))
    if "small" in rows:
        inp = shapes["small"]["input"]
        add("\n  The small files are one in every %d of the regular files of 1,024 to 10,240 bytes in %s "
            "that svgfill accepts (%s of %s), sorted by path; one process per file, run through "
            "`xargs -0 -n 1` for the time." % (inp["every"], inp["package"], format(inp["accepted"], ","),
                                               format(inp["candidates"], ",")))
    add("")

    growth = shapes.get("growth")
    if growth and growth.get("sizes"):
        add("## Growth\n")
        add("The inkscape drawing at growing sizes; instructions per byte should stay flat, and "
            "peak memory should grow no faster than the input. Both counted on the inputs "
            "themselves.\n")
        grows = []
        for z in growth["sizes"]:
            t = z["tools"]
            s, pg = t.get("svgfill", {}), t.get("pugixml", {})
            grows.append([
                "%.1f" % mb(z["bytes"]),
                "%.1f" % (s["ir"] / z["bytes"]) if "ir" in s else "—",
                "%.1f" % (pg["ir"] / z["bytes"]) if "ir" in pg else "—",
                ratio_text(s["ir"] / pg["ir"]) if "ir" in s and "ir" in pg else "—",
                "%.1f" % (s["rss_kib"] * 1024 / MB) if "rss_kib" in s else "—",
                "%.1f" % (pg["rss_kib"] * 1024 / MB) if "rss_kib" in pg else "—",
                "%.2f" % (s["rss_kib"] * 1024 / z["bytes"]) if "rss_kib" in s else "—",
            ])
        add(md_table(["input MB", "svgfill instructions / byte", "pugixml instructions / byte",
                      "svgfill / pugixml instructions", "svgfill peak MB", "pugixml peak MB",
                      "svgfill peak / input"], grows) + "\n")

    merge = shapes.get("merge")
    if merge:
        add("## Merge: one template, one badge per CSV row\n")
        if merge.get("skipped"):
            add("Not run: " + merge["skipped"].replace("not run: ", "", 1) + ".\n")
        else:
            inp = merge["input"]
            add("A %.0f KB badge template (`gen_shapes.py badge`), filled for each of %s rows of a CSV "
                "(`gen_shapes.py rows`; columns %s), one file per row. `svgfill-merge --rows CSV --out "
                "'DIR/{n}.svg' TEMPLATE` does it in one process; the peers run one process per row: "
                "`xmlstarlet ed -P -u ...` with one `-u` per column, and `cat` copying the same bytes "
                "(svgfill-merge's own output when it exists, else the badges as the generator fills "
                "them). Instructions of the per-row sides are counted on %s rows and given per row.\n"
                % (inp["template_bytes"] / 1000, format(inp["rows"], ","), ", ".join("`%s`" % c for c in inp["columns"]),
                   merge.get("cg_rows", "?")))
            if merge.get("note"):
                add("Here " + merge["note"] + ".\n")
            t = merge["tools"]
            mrows = []
            for side in ("svgfill-merge", "xmlstarlet-per-row", "cat-per-row"):
                if side not in t:
                    continue
                x = t[side]
                sub = t.get("svgfill-merge", {})
                mrows.append([
                    side,
                    format(int(x["ir_per_row"]), ",") if "ir_per_row" in x else "—",
                    "%.1f" % (x["rss_kib"] * 1024 / MB) if "rss_kib" in x else "—",
                    ratio_text(sub["ir_per_row"] / x["ir_per_row"]) if side != "svgfill-merge" and "ir_per_row" in sub and "ir_per_row" in x else "—",
                    "%s (%s–%s)" % tuple(ratio_text(v) for v in wall_summary(x["wall"])) if "wall" in x else "—",
                ])
            add(md_table(["side", "instructions per badge", "peak MB (per process)",
                          "svgfill-merge / side, instructions", "svgfill-merge / side, wall"], mrows) + "\n")
            xs = t.get("xmlstarlet-per-row", {})
            if "wall_vs_cat" in xs:
                m, q1, q3 = wall_summary(xs["wall_vs_cat"])
                add("Without svgfill-merge: the xmlstarlet side takes %s times the cat side's time "
                    "(%s–%s).\n" % (ratio_text(m), ratio_text(q1), ratio_text(q3)))

    add("## The peers\n")
    add("Each does svgfill's job (read the document, rename every element labelled `foo` to `bar`, "
        "write the whole document to standard output) or the nearest it can:\n")
    add("- **pugixml**: `bench/pugixml_fill.cpp` on Debian's shared libpugixml (`-O2`); "
        "**pugixml static**: the same program linked with `-static`; **pugixml static-pie**: linked "
        "as svgfill is, with `-static-pie` (its start-up relocates the program, as svgfill's does); "
        "**pugixml compact**: the "
        "same program compiled together with `pugixml.cpp` from Debian's source package with "
        "`-DPUGIXML_COMPACT` (a smaller tree, slower to walk). pugixml parses in place and writes "
        "with `format_raw`; it checks neither UTF-8 nor names nor namespaces, and matches the "
        "label by its written name `inkscape:label`.")
    add("- **iconv + pugixml** (decoding shapes only): `iconv -f ENC -t UTF-8 FILE | pugixml_fill -`; "
        "the declaration still names the old encoding after it.")
    add("- **expat**: `bench/expat_fill.c` on Debian's libexpat, which writes the document back from "
        "expat's callbacks as it streams (no tree, so its memory stays flat); the white space and "
        "quotes between attributes, character references and CR LF line ends are not kept, and it "
        "decodes windows-1252 and Shift_JIS with tables that iconv(3) fills.")
    add("- **xmllint**: `xmllint FILE` (`--encode UTF-8` on the decoding shapes): parse and write "
        "back, no renaming; its output must have the same elements.")
    add("- **xmlstarlet**: `xmlstarlet ed -P -N inkscape=... -r '//*[@inkscape:label=\"foo\"]' -v bar FILE`; "
        "it writes the document in its own encoding (windows-1252, Shift_JIS), not UTF-8.")
    add("- **cat**: `cat FILE`, the floor: reading and writing the bytes.")
    for p, why in sorted(notes.items()):
        add("- %s: %s." % (PEER_LABEL.get(p, p), why))
    add("\nBefore anything is measured, each tool's output on each input is checked with "
        "`check_fill.py`: exactly the elements labelled foo are renamed, everything else is the "
        "same.\n")

    add("## Machine and tools\n")
    add("- date: %s" % env.get("date", "?"))
    add("- machine: %s" % env.get("cpu", "?"))
    add("- system: %s" % env.get("os", "?"))
    add("- svgfill: %s" % env.get("svgfill", "?"))
    add("- svgfill-merge: %s" % env.get("svgfill-merge", "?"))
    for k, v in env.get("tools", {}).items():
        add("- %s: %s" % (k, v))
    add("- options: %s" % ", ".join("%s=%s" % kv for kv in opts.items() if kv[0] != "shapes"))
    load = results.get("load")
    if load:
        add("- load average (1 minute) when the wall-time runs began and ended: %.1f and %.1f, on %s "
            "cores; above 1, other work shared the machine" % (load["wall_start"], load.get("wall_end", float("nan")),
                                                            env.get("cores", "?")))
    add("\nNumbers depend on the machine, and wall-time ratios also on what else runs on it; "
        "instruction counts do not.")
    return "\n".join(L) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("results")
    p.add_argument("--out", default=HERE)
    a = p.parse_args()
    with open(a.results, encoding="utf-8") as f:
        results = json.load(f)
    os.makedirs(a.out, exist_ok=True)
    with open(os.path.join(a.out, "results.svg"), "w", encoding="utf-8") as f:
        f.write(chart(results))
    with open(os.path.join(a.out, "RESULTS.md"), "w", encoding="utf-8") as f:
        f.write(report(results, "results.svg"))
    print(os.path.join(a.out, "RESULTS.md"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
