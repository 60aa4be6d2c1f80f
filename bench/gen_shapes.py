#!/usr/bin/env python3
"""Write the benchmark's drawings, one shape of drawing per mode, deterministically.

  gen_shapes.py inkscape [--size-mb 50] [--encoding utf-8|windows-1252] -o FILE
      Inkscape's own layout: one attribute a line with its indentation, about 4.6 attributes
      an element and about 105,000 elements in 50 MB, line break and indentation between
      elements, layers holding groups nested up to four deep, inkscape: and sodipodi:
      attributes, about 1% of the elements (and some layers) labelled "foo".
      windows-1252: the same drawing with texts that the encoding has, declared and encoded so.
  gen_shapes.py tiny [--elements 300000] -o FILE
      many small elements, one a line, six short attributes each (about 25 MB):
      <rect id="r1" x="10" y="20" width="30" height="40" style="fill:#ff0000"/>
  gen_shapes.py text [--size-mb 50] [--script SCRIPT] [--encoding ENCODING] -o FILE
      text/tspan elements whose character data is about 90% of the bytes; scripts: mixed
      (Latin, Greek, Cyrillic, CJK, Hangul and some Arabic; UTF-8 only), japanese (Shift_JIS,
      EUC-JP, ISO-2022-JP), latin (Western European words, mostly Latin-1 letters with accents:
      windows-1252, iso-8859-1), central (Central European: iso-8859-2), cyrillic (koi8-r),
      korean (euc-kr), chinese (simplified: gb18030), traditional (big5); any of them in
      utf-8 or utf-16le.  Every word must be in the encoding (checked when it is written).
      utf-16le: the XML declaration is written in ASCII, everything after it in UTF-16LE, as
      a reader that switches its decoding at the declaration reads it.
  gen_shapes.py badge [--size-kb 100] -o FILE
      the badge template of the merge workload: an Inkscape drawing of about 100 KB whose
      labelled elements are filled per CSV row (the labels are the CSV's header).
  gen_shapes.py rows [--rows 10000] -o FILE.csv
      the merge workload's CSV: a header naming the labels (LABEL for an element's text,
      LABEL@ATTR for an attribute), then one row per badge.
  gen_shapes.py filled --template-kb 100 --rows FILE.csv --dir DIR
      the badges as a correct filler writes them: DIR/1.svg ... DIR/N.svg, the template with
      each row's values in place (the bytes that the cat side of the merge workload copies).

The bytes depend only on the arguments and --seed: the same on every run and machine (only
random.Random.random() is used, whose sequence for an integer seed is fixed, and float
formatting is exact in CPython).  Python 3 standard library only.  Sizes: 1 MB = 1,000,000
bytes of the encoded file.
"""

import argparse
import csv
import io
import os
import sys

from gen_drawing import FONTS, MB, NS_INKSCAPE, NS_SODIPODI, NS_SVG, NS_XLINK, OTHER_LABELS, TEXTS, Gen

DEFAULT_SEED = 20250601

# Texts that windows-1252 has, some with the characters it puts at 0x80-0x9F.
TEXTS_1252 = [
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit",
    "Ärger über Öl – déjà vu, façade, naïve, smørrebrød",
    "Fish &amp; Chips &lt;hot&gt; “quoted” ‘single’",
    "Invoice No. 4711 — total: 12,50 €",
    "Œuvres complètes, tome Ÿ — „Zitat“ … ‰ • ™ Š ž",
    "¿Qué tal? ¡Olé! Ñandú, pingüino, corazón",
    "Þórður og Æsa í Reykjavík, ð ø å",
    "Price: £ 9.99 · ¥ 1200 · © ® ° ± ½ ¼ ¾",
]

# Words per script for the text shape.  Spaced scripts are joined with spaces; Chinese and
# Japanese phrases are joined without.
WORDS = {
    "latin": ("Lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
              "incididunt ut labore et dolore magna aliqua Ärger über Öl déjà vu façade naïve "
              "smørrebrød Zürich garçon Ångström &amp; &lt;b&gt; “quoted” ‘single’ – — € №").split(),
    "greek": ("Ξεσκεπάζω την ψυχοφθόρα βδελυγμία Καλημέρα κόσμε Η γρήγορη καφέ αλεπού πηδάει "
              "πάνω από τον τεμπέλη σκύλο Αθήνα Θεσσαλονίκη φιλοσοφία δημοκρατία").split(),
    "cyrillic": ("Съешь же ещё этих мягких французских булок да выпей чаю Широкая "
                 "электрификация южных губерний даст мощный толчок подъёму сельского "
                 "хозяйства Москва Киев Београд").split(),
    "chinese": ["我能吞下玻璃而不伤身体。", "天地玄黄，", "宇宙洪荒。", "日月盈昃，", "辰宿列张。",
                "寒来暑往，", "秋收冬藏。", "学而时习之，", "不亦说乎？", "中文字体排版",
                "𠀀𠀁𪚥"],
    "hangul": ("다람쥐 헌 쳇바퀴에 타고파 키스의 고유조건은 입술끼리 만나야 하고 특별한 기술은 "
               "필요치 않다 대한민국 서울 한글 세종대왕").split(),
    "arabic": ("أنا قادر على أكل الزجاج و هذا لا يؤلمني مرحبا بالعالم صِف خَلقَ خَودِ كَمِثلِ "
               "الشَمسِ إِذ بَزَغَت ١٢٣ ٤٥٦").split(),
}
# Single-script texts for the decoding measurements: words as they come in running text of
# each script, so that letters with accents stand among plain ASCII ones.
WORDS.update({
    "latin1": ("Ça été très agréable à Noël déjà vu façade naïve crème brûlée garçon élève forêt "
               "où château Ärger über Öl Größe Straße schön Mädchen Bücher fünf Zürich Käse "
               "¿Qué tal? ¡Olé! Ñandú pingüino corazón mañana niño canción está también São "
               "Paulo coração não ação informação português você três smørrebrød Ångström "
               "Þórður Æsa Reykjavík blåbær fjörður the and of le la les der die das el los "
               "de und et y e och og").split(),
    "central": ("Zażółć gęślą jaźń Łódź Kraków źdźbło pięć świat Příliš žluťoučký kůň úpěl "
                "ďábelské ódy čeština řeka Brno Árvíztűrő tükörfúrógép Győr szőlő Ďakujem "
                "Bratislava Ljubljana češnja šola žaba i w na z do je se v a ne że").split(),
    "traditional": ["我能吞下玻璃而不傷身體。", "天地玄黃，", "宇宙洪荒。", "日月盈昃，", "辰宿列張。",
                    "寒來暑往，", "秋收冬藏。", "學而時習之，", "不亦說乎？", "中文字體排版",
                    "臺北市", "資料庫", "軟體", "網路", "圖形"],
})
# For each script of one kind, the words it draws from.
SCRIPT_WORDS = {"latin": "latin1", "central": "central", "cyrillic": "cyrillic", "korean": "hangul",
                "chinese": "chinese", "traditional": "traditional"}

MIXED = [("latin", 30), ("greek", 12), ("cyrillic", 15), ("chinese", 20), ("hangul", 13),
         ("arabic", 10)]
SPACED = {"latin", "latin1", "central", "greek", "cyrillic", "hangul", "arabic"}

# Japanese that Shift_JIS has, with the same bytes whether read as Shift_JIS or as CP932
# (checked when the drawing is written): public-domain openings and common words.
JAPANESE = [
    "吾輩は猫である。", "名前はまだ無い。", "どこで生れたかとんと見当がつかぬ。",
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。",
    "祇園精舎の鐘の声、", "諸行無常の響きあり。", "娑羅双樹の花の色、", "盛者必衰の理をあらはす。",
    "いろはにほへと", "ちりぬるを", "わかよたれそ", "つねならむ", "うゐのおくやま", "けふこえて",
    "あさきゆめみし", "ゑひもせす", "春はあけぼの。", "やうやう白くなりゆく山ぎは、",
    "少しあかりて、", "紫だちたる雲のほそくたなびきたる。", "東京都千代田区", "大阪府",
    "図形", "日本語", "請求書", "合計金額", "株式会社", "ソフトウェア", "データベース",
    "ネットワーク", "表示", "能力", "予定表", "2025年6月1日", "第3章", "ページ",
]
STYLES_TEXT = [
    "font-size:4.23333px;line-height:1.25;font-family:sans-serif;fill:#000000;stroke-width:0.264583",
    "font-size:3.52778px;line-height:1.25;font-family:'Noto Sans CJK JP';fill:#1a1a1a",
    "font-style:normal;font-weight:normal;font-size:5.64444px;font-family:'DejaVu Sans';fill:#333333",
]


class Shapes(Gen):
    """Gen's helpers and Inkscape's document head, for the other shapes."""

    def __init__(self, seed, texts=TEXTS):
        super().__init__(seed)
        self.texts = texts

    def head_for(self, docname, encoding):
        return self.head(docname).replace('encoding="UTF-8"', 'encoding="%s"' % encoding, 1)

    # --- the inkscape shape ---------------------------------------------------------------
    def ink_label(self, a):
        r = self.rnd()
        if r < 0.01:
            return '\n%sinkscape:label="foo"' % a
        if r < 0.06:
            return '\n%sinkscape:label="%s"' % (a, self.pick(OTHER_LABELS))
        return ""

    def ink_path(self, depth):
        ind = "  " * depth
        a = ind + "   "
        s = '%s<path\n%sstyle="%s"\n%sd="%s"\n%sid="%s"' % (
            ind, a, self.shape_style(), a, self.path_d(self.int(2, 12)), a, self.new_id("path"))
        if self.chance(0.75):
            s += '\n%ssodipodi:nodetypes="%s"' % (a, "c" * self.int(3, 12))
        if self.chance(0.65):
            s += '\n%sinkscape:connector-curvature="0"' % a
        if self.chance(0.15):
            s += '\n%stransform="matrix(%s,%s,%s,%s,%s,%s)"' % (
                a, self.num(-1, 1, 6), self.num(-1, 1, 6), self.num(-1, 1, 6),
                self.num(-1, 1, 6), self.num(-50, 50), self.num(-50, 50))
        s += self.ink_label(a)
        return s + " />\n"

    def ink_rect(self, depth):
        ind = "  " * depth
        a = ind + "   "
        s = '%s<rect\n%sstyle="%s"\n%sid="%s"\n%swidth="%s"\n%sheight="%s"\n%sx="%s"\n%sy="%s"' % (
            ind, a, self.shape_style(), a, self.new_id("rect"), a, self.num(1, 100),
            a, self.num(1, 100), a, self.num(0, 200), a, self.num(0, 200))
        if self.chance(0.3):
            s += '\n%sry="%s"' % (a, self.num(0, 5))
        s += self.ink_label(a)
        return s + " />\n"

    def ink_circle(self, depth):
        ind = "  " * depth
        a = ind + "   "
        s = '%s<circle\n%sstyle="%s"\n%sid="%s"\n%scx="%s"\n%scy="%s"\n%sr="%s"' % (
            ind, a, self.shape_style(), a, self.new_id("circle"), a, self.num(0, 300),
            a, self.num(0, 200), a, self.num(1, 50))
        s += self.ink_label(a)
        return s + " />\n"

    def ink_use(self, depth):
        ind = "  " * depth
        a = ind + "   "
        target = self.ids.get("path", 0)
        if target == 0:
            return self.ink_path(depth)
        s = ('%s<use\n%sx="0"\n%sy="0"\n%sxlink:href="#path%d"\n%sid="%s"\n%swidth="100%%"\n'
             '%sheight="100%%"\n%stransform="translate(%s,%s)"') % (
            ind, a, a, a, self.int(1, target), a, self.new_id("use"), a, a, a,
            self.num(-30, 30), self.num(-30, 30))
        s += self.ink_label(a)
        return s + " />\n"

    def ink_text(self, depth):
        ind = "  " * depth
        a = ind + "   "
        ta = ind + "     "
        x, y = self.num(0, 280), self.num(10, 200)
        s = '%s<text\n%sxml:space="preserve"\n%sstyle="%s"\n%sx="%s"\n%sy="%s"\n%sid="%s"' % (
            ind, a, a, self.pick(STYLES_TEXT), a, x, a, y, a, self.new_id("text"))
        s += self.ink_label(a)
        s += ">"
        for i in range(self.int(1, 2)):
            s += '<tspan\n%ssodipodi:role="line"\n%sid="%s"\n%sx="%s"\n%sy="%s"' % (
                ta, ta, self.new_id("tspan"), ta, x, ta, "%.3f" % (float(y) + i * 5.3))
            if self.chance(0.3):
                s += '\n%sstyle="stroke-width:0.264583"' % ta
            s += ">" + self.pick(self.texts) + "</tspan>"
        return s + "</text>\n"

    def ink_group(self, depth, budget):
        ind = "  " * depth
        a = ind + "   "
        s = '%s<g\n%sid="%s"' % (ind, a, self.new_id("g"))
        if self.chance(0.6):
            s += '\n%stransform="translate(%s,%s)"' % (a, self.num(-40, 40), self.num(-40, 40))
        if self.chance(0.3):
            s += '\n%sstyle="opacity:%s"' % (a, self.num(0.3, 1, 2))
        s += self.ink_label(a)
        out = [s + ">\n"]
        for _ in range(self.int(2, 10)):
            out.append(self.ink_element(depth + 1, budget - 1))
        out.append("%s</g>\n" % ind)
        return "".join(out)

    def ink_element(self, depth, budget=4):
        r = self.rnd()
        if r < 0.62:
            return self.ink_path(depth)
        if r < 0.72:
            return self.ink_rect(depth)
        if r < 0.77:
            return self.ink_circle(depth)
        if r < 0.81:
            return self.ink_text(depth)
        if r < 0.86:
            return self.ink_use(depth)
        if budget > 0:
            return self.ink_group(depth, budget)
        return self.ink_path(depth)

    def ink_layer(self, n):
        label = "foo" if self.chance(0.02) else ("Layer %d" % n)
        s = '  <g\n     inkscape:label="%s"\n     inkscape:groupmode="layer"\n     id="layer%d"' % (label, n)
        if self.chance(0.3):
            s += '\n     style="display:inline"'
        return s + ">\n"

    # --- the text shape ---------------------------------------------------------------------
    def paragraph(self, script_weights, target_chars):
        total = sum(w for _, w in script_weights)
        r = self.rnd() * total
        for script, w in script_weights:
            r -= w
            if r < 0:
                break
        words = WORDS[script] if script in WORDS else JAPANESE
        sep = " " if script in SPACED else ""
        out, n = [], 0
        while n < target_chars:
            w = self.pick(words)
            out.append(w)
            n += len(w) + len(sep)
        return sep.join(out)

    def text_block(self, depth, scripts):
        ind = "  " * depth
        a = ind + "   "
        ta = ind + "     "
        x, y = self.num(0, 200), self.num(10, 200)
        s = '%s<text\n%sxml:space="preserve"\n%sstyle="%s"\n%sx="%s"\n%sy="%s"\n%sid="%s"' % (
            ind, a, a, self.pick(STYLES_TEXT), a, x, a, y, a, self.new_id("text"))
        s += self.ink_label(a)
        s += ">"
        for i in range(self.int(1, 6)):
            s += '<tspan\n%ssodipodi:role="line"\n%sid="%s"\n%sx="%s"\n%sy="%s">' % (
                ta, ta, self.new_id("tspan"), ta, x, ta, "%.3f" % (float(y) + i * 5.3))
            s += self.paragraph(scripts, self.int(300, 1500)) + "</tspan>"
        return s + "</text>\n"


def layered(gen, head_parts, layer_open, element, target, encoding, per_layer):
    """Yield the document as encoded chunks until about TARGET bytes are written."""
    closing = "  </g>\n</svg>\n".encode(encoding)
    size = 0
    for i, part in enumerate(head_parts):
        if i == 0 and encoding.startswith("utf-16"):
            # The declaration itself in ASCII: the reader switches to the encoding after it.
            end = part.index("?>") + 2
            b = part[:end].encode("ascii") + part[end:].encode(encoding)
        else:
            b = part.encode(encoding)
        size += len(b)
        yield b
    layer = 0
    while True:
        layer += 1
        b = layer_open(layer).encode(encoding)
        size += len(b)
        yield b
        for _ in range(gen.int(*per_layer)):
            b = element().encode(encoding)
            size += len(b)
            yield b
            if size + len(closing) >= target:
                break
        if size + len(closing) >= target:
            break
        b = "  </g>\n".encode(encoding)
        size += len(b)
        yield b
    # Every drawing has at least one element to rename (the layers count as well).
    yield '    <path\n       d="m 0,0 h 1 v 1 z"\n       id="pathfoo"\n       inkscape:label="foo" />\n'.encode(encoding)
    yield closing


def write_chunks(path, chunks):
    out = sys.stdout.buffer if path == "-" else open(path + ".tmp", "wb")
    buf, n = [], 0
    for c in chunks:
        buf.append(c)
        n += len(c)
        if n > 1 << 20:
            out.write(b"".join(buf))
            buf, n = [], 0
    out.write(b"".join(buf))
    if out is not sys.stdout.buffer:
        out.close()
        os.replace(path + ".tmp", path)


# Each encoding a drawing may be written in: the label its declaration names, and Python's codec.
# iso-8859-1 is read as windows-1252; the texts written in it have no characters at 0x80-0x9F,
# where the two differ.
ENCODINGS = {
    "utf-8": ("UTF-8", "utf-8"),
    "windows-1252": ("windows-1252", "cp1252"),
    "iso-8859-1": ("ISO-8859-1", "latin-1"),
    "iso-8859-2": ("ISO-8859-2", "iso8859_2"),
    "koi8-r": ("KOI8-R", "koi8_r"),
    "shift_jis": ("Shift_JIS", "shift_jis"),
    "euc-jp": ("EUC-JP", "euc_jp"),
    "iso-2022-jp": ("ISO-2022-JP", "iso2022_jp"),
    "euc-kr": ("EUC-KR", "euc_kr"),
    "big5": ("Big5", "big5"),
    "gb18030": ("GB18030", "gb18030"),
    "utf-16le": ("UTF-16LE", "utf-16-le"),
}


def declared(encoding):
    return ENCODINGS[encoding.lower()][0]


def python_codec(encoding):
    return ENCODINGS[encoding.lower()][1]


def gen_inkscape(args):
    codec = python_codec(args.encoding)
    texts = TEXTS if codec == "utf-8" else TEXTS_1252
    for t in texts:
        t.encode(codec)  # every text must be in the encoding
    gen = Shapes(args.seed, texts)
    head = [gen.head_for("inkscape.svg", declared(args.encoding)),
            gen.defs(30), gen.style_block()]
    chunks = layered(gen, head, gen.ink_layer, lambda: gen.ink_element(2),
                     int(args.size_mb * MB), codec, (1500, 2500))
    write_chunks(args.output, chunks)


def gen_text(args):
    codec = python_codec(args.encoding)
    if args.script == "japanese":
        scripts = [("japanese", 1)]
        words = JAPANESE
        if codec == "shift_jis":
            for phrase in JAPANESE:
                if phrase.encode(codec) != phrase.encode("cp932") or phrase.encode(codec).decode("cp932") != phrase:
                    raise SystemExit("gen_shapes: %r is not the same in Shift_JIS and CP932" % phrase)
    elif args.script == "mixed":
        scripts = MIXED
        words = []
        if codec != "utf-8":
            raise SystemExit("gen_shapes: the mixed script drawing is written in UTF-8 only")
    else:
        scripts = [(SCRIPT_WORDS[args.script], 1)]
        words = WORDS[SCRIPT_WORDS[args.script]]
    for word in words:
        try:
            if word.encode(codec).decode(codec) != word:
                raise UnicodeError
        except UnicodeError:
            raise SystemExit("gen_shapes: %r is not in %s" % (word, args.encoding))
    gen = Shapes(args.seed)
    head = [gen.head_for("text.svg", declared(args.encoding)), gen.defs(2)]
    chunks = layered(gen, head, gen.ink_layer, lambda: gen.text_block(2, scripts),
                     int(args.size_mb * MB), codec, (200, 400))
    write_chunks(args.output, chunks)


def gen_tiny(args):
    gen = Shapes(args.seed)
    colors = ["#ff0000", "#00ff00", "#0000ff", "#ffcc00", "#333333", "#3366cc", "#cc3366"]

    def chunks():
        yield ('<?xml version="1.0" encoding="UTF-8"?>\n'
               '<svg xmlns="%s" xmlns:inkscape="%s" width="1000" height="1000" viewBox="0 0 1000 1000">\n'
               % (NS_SVG, NS_INKSCAPE)).encode()
        layer_size = 10_000
        lines = []
        for i in range(1, args.elements + 1):
            if i % layer_size == 1:
                if i > 1:
                    lines.append("</g>\n")
                n = i // layer_size + 1
                label = "foo" if n % 7 == 3 else "Layer %d" % n
                lines.append('<g id="layer%d" inkscape:groupmode="layer" inkscape:label="%s">\n' % (n, label))
            label = ' inkscape:label="foo"' if gen.chance(0.01) or i == 1 else ""
            lines.append('<rect id="r%d" x="%d" y="%d" width="%d" height="%d" style="fill:%s"%s/>\n' % (
                i, gen.int(0, 999), gen.int(0, 999), gen.int(1, 99), gen.int(1, 99), gen.pick(colors), label))
            if len(lines) >= 4096:
                yield "".join(lines).encode()
                lines = []
        lines.append("</g>\n</svg>\n")
        yield "".join(lines).encode()

    write_chunks(args.output, chunks())


# --- the merge workload ----------------------------------------------------------------------

FIRST = ["Anna", "José", "Zoë", "Łukasz", "Øystein", "Chloé", "Mehmet", "Ngozi", "Siddharth",
         "Γιώργος", "Наталья", "美咲", "지훈", "Fatima", "O'Neil", "Jean-Luc", "Ana María"]
LAST = ["Müller", "García", "Nguyễn", "Kowalski", "Smith", "O'Brien", "Dupont", "Rossi",
        "Παπαδόπουλος", "Иванова", "佐藤", "김", "Al-Sayed", "van der Berg", "Ødegård"]
ROLES = ["Speaker", "Attendee", "Organiser", "Press", "Staff", "Volunteer", "Sponsor",
         "Workshop lead", "R&D <guest>", "Exhibitor, hall B"]
COMPANIES = ["Acme Corp.", "Smith & Sons", "Müller GmbH", "Globex \"International\"",
             "株式会社サンプル", "Initech, Inc.", "Ώμέγα Α.Ε.", "Umbrella <Research>", "Stark Industries"]
ACCENTS = ["#3366cc", "#cc3366", "#33aa55", "#ff8800", "#663399", "#008b8b"]
MERGE_COLUMNS = ["name", "role", "company", "badge-id", "photo@xlink:href", "accent@style"]


def escape_text(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def escape_attr(s):
    return escape_text(s).replace('"', "&quot;")


def badge_pieces(size_kb, seed):
    """The badge template as pieces: strings, and (column, default) slots for the values."""
    gen = Shapes(seed)
    p = []
    add = p.append
    add(gen.head("badge.svg").replace('width="297mm"', 'width="85.6mm"').replace(
        'height="210mm"', 'height="54mm"').replace('viewBox="0 0 297 210"', 'viewBox="0 0 85.6 54"'))
    add(gen.defs(6))
    add('  <g\n     inkscape:label="Background"\n     inkscape:groupmode="layer"\n     id="layer1">\n'
        '    <rect\n       style="fill:#ffffff;stroke:#999999;stroke-width:0.2"\n       id="rect1"\n'
        '       width="85.6"\n       height="54"\n       x="0"\n       y="0"\n       ry="3" />\n'
        '    <rect\n       style="')
    add(("accent@style", "fill:#3366cc"))
    add('"\n       id="rect2"\n       width="85.6"\n       height="12"\n       x="0"\n       y="0"\n'
        '       inkscape:label="accent" />\n  </g>\n')
    add('  <g\n     inkscape:label="Photo"\n     inkscape:groupmode="layer"\n     id="layer2">\n'
        '    <image\n       width="22"\n       height="28"\n       preserveAspectRatio="none"\n'
        '       xlink:href="')
    add(("photo@xlink:href", "photos/placeholder.png"))
    add('"\n       id="image1"\n       x="4"\n       y="16"\n       inkscape:label="photo" />\n  </g>\n')
    add('  <g\n     inkscape:label="Text"\n     inkscape:groupmode="layer"\n     id="layer3">\n')
    for i, (column, default, size, y) in enumerate([
            ("name", "Firstname Lastname", "4.9389", "22"), ("role", "Role", "3.175", "28"),
            ("company", "Company", "3.175", "33"), ("badge-id", "ID-000000", "2.4694", "48")]):
        add('    <text\n       xml:space="preserve"\n       style="font-size:%spx;line-height:1.25;'
            'font-family:\'DejaVu Sans\';fill:#1a1a1a;stroke-width:0.264583"\n       x="30"\n'
            '       y="%s"\n       id="text%d"><tspan\n         sodipodi:role="line"\n'
            '         id="tspan%d"\n         x="30"\n         y="%s"\n         inkscape:label="%s">'
            % (size, y, i + 1, i + 1, y, column))
        add((column, default))
        add("</tspan></text>\n")
    add("  </g>\n")
    # The logo and a code of small squares make up the rest of the size.
    add('  <g\n     inkscape:label="Logo"\n     inkscape:groupmode="layer"\n     id="layer4"\n'
        '     transform="matrix(0.1,0,0,0.1,70,1)">\n')
    size = sum(len(x.encode()) if isinstance(x, str) else len(x[1].encode()) for x in p)
    target = int(size_kb * 1000)
    code = []
    for row in range(25):
        for col in range(25):
            if gen.chance(0.5):
                code.append('    <rect\n       style="fill:#000000"\n       id="%s"\n       width="1"\n'
                            '       height="1"\n       x="%d"\n       y="%d" />\n' % (gen.new_id("rect"), col, row))
    code_text = ('  </g>\n  <g\n     inkscape:label="Code"\n     inkscape:groupmode="layer"\n'
                 '     id="layer5"\n     transform="matrix(0.4,0,0,0.4,73,40)">\n' + "".join(code) + "  </g>\n</svg>\n")
    budget = target - size - len(code_text.encode())
    while budget > 0:
        el = gen.ink_path(2)
        add(el)
        budget -= len(el.encode())
    add(code_text)
    return p


def render(pieces, values=None):
    out = []
    for x in pieces:
        if isinstance(x, str):
            out.append(x)
        else:
            column, default = x
            v = default if values is None else values[column]
            out.append(escape_attr(v) if "@" in column else escape_text(v))
    return "".join(out).encode("utf-8")


def gen_badge(args):
    write_chunks(args.output, [render(badge_pieces(args.size_kb, args.seed))])


def gen_rows(args):
    gen = Shapes(args.seed + 1)
    buf = io.StringIO()
    w = csv.writer(buf, lineterminator="\n")
    w.writerow(MERGE_COLUMNS)
    for n in range(1, args.rows + 1):
        w.writerow([
            "%s %s" % (gen.pick(FIRST), gen.pick(LAST)),
            gen.pick(ROLES),
            gen.pick(COMPANIES),
            "ID-%06d" % n,
            "photos/%06d.png" % n,
            "fill:%s" % gen.pick(ACCENTS),
        ])
    write_chunks(args.output, [buf.getvalue().encode("utf-8")])
    # The photos the rows name, beside the CSV: svgfill-merge checks that every image it links
    # can be read before it writes anything.
    photos = os.path.join(os.path.dirname(os.path.abspath(args.output)), "photos")
    os.makedirs(photos, exist_ok=True)
    png = tiny_png()
    for n in range(1, args.rows + 1):
        path = os.path.join(photos, "%06d.png" % n)
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(png)


def tiny_png():
    """A 1 x 1 PNG: a photo to link."""
    import struct
    import zlib

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\x00\xaa\x88\x66")) + chunk(b"IEND", b""))


def read_rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        r = csv.reader(f)
        header = next(r)
        return header, [dict(zip(header, row)) for row in r]


def gen_filled(args):
    pieces = badge_pieces(args.template_kb, args.seed)
    _, rows = read_rows(args.rows)
    os.makedirs(args.dir, exist_ok=True)
    for n, values in enumerate(rows, 1):
        with open(os.path.join(args.dir, "%d.svg" % n), "wb") as f:
            f.write(render(pieces, values))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="mode", required=True)

    def common(q, default_out):
        q.add_argument("-o", "--output", default=default_out, help="output file, '-' for stdout")
        q.add_argument("--seed", type=int, default=DEFAULT_SEED, help="random seed (default fixed)")

    q = sub.add_parser("inkscape", help="Inkscape's own layout")
    q.add_argument("--size-mb", type=float, default=50.0)
    q.add_argument("--encoding", default="utf-8", choices=["utf-8", "windows-1252"])
    common(q, "inkscape.svg")
    q = sub.add_parser("tiny", help="many small elements, one a line")
    q.add_argument("--elements", type=int, default=300_000)
    common(q, "tiny.svg")
    q = sub.add_parser("text", help="mostly character data in text/tspan elements")
    q.add_argument("--size-mb", type=float, default=50.0)
    q.add_argument("--script", default="mixed", choices=["mixed", "japanese"] + sorted(SCRIPT_WORDS))
    q.add_argument("--encoding", default="utf-8", choices=sorted(ENCODINGS))
    common(q, "text.svg")
    q = sub.add_parser("badge", help="the merge workload's template")
    q.add_argument("--size-kb", type=float, default=100.0)
    common(q, "badge.svg")
    q = sub.add_parser("rows", help="the merge workload's CSV")
    q.add_argument("--rows", type=int, default=10_000)
    common(q, "rows.csv")
    q = sub.add_parser("filled", help="the badges filled from the CSV, one file a row")
    q.add_argument("--template-kb", type=float, default=100.0)
    q.add_argument("--rows", required=True, help="the CSV file")
    q.add_argument("--dir", required=True)
    q.add_argument("--seed", type=int, default=DEFAULT_SEED)
    args = p.parse_args()
    for name in ("size_mb", "size_kb", "template_kb", "elements"):
        if getattr(args, name, 1) <= 0:
            p.error("--%s must be positive" % name.replace("_", "-"))
    if args.mode == "rows" and args.rows < 1:
        p.error("--rows must be positive")
    {"inkscape": gen_inkscape, "tiny": gen_tiny, "text": gen_text, "badge": gen_badge,
     "rows": gen_rows, "filled": gen_filled}[args.mode](args)


if __name__ == "__main__":
    main()
