#!/usr/bin/env python3
"""Generates the character-set tables: xmltree/src/charset/charset_tables.{h,cpp}.

Usage, from the repository root:

    python3 tools/gen_charset_tables.py [DATA_DIR] [--ucd DIR] [--out DIR]

DATA_DIR is the directory with the WHATWG Encoding Standard's data files (encodings.json and
index-*.txt), tools/data/whatwg-encoding by default. --ucd names the directory of the Unicode
Character Database (UnicodeData.txt), tools/data/unicode by default. --out defaults to
xmltree/src/charset. All three defaults are found from this script's place.

The output depends on nothing but the input files, so re-running the script on the same data
reproduces the committed files byte for byte. After writing, the script reads the generated
arrays back and checks every entry against the data files.
"""

import argparse
import json
import os
import re
import sys

# Decoder kind of each encoding that is not single-byte, by canonical name.
MULTI_BYTE_KINDS = {
    "utf-8": "Utf8",
    "gbk": "Gbk",
    "gb18030": "Gb18030",
    "big5": "Big5",
    "euc-jp": "EucJp",
    "iso-2022-jp": "Iso2022Jp",
    "shift_jis": "ShiftJis",
    "euc-kr": "EucKr",
    "replacement": "Replacement",
    "utf-16be": "Utf16Be",
    "utf-16le": "Utf16Le",
    "x-user-defined": "XUserDefined",
}

# Single-byte encodings that use another one's index.
SHARED_SINGLE_BYTE_INDEX = {"iso-8859-8-i": "iso-8859-8"}

# Multi-byte indexes the decoders look pointers up in: (C++ name, index file stem, comment).
POINTER_INDEXES = [
    ("kJis0208", "jis0208", "JIS X 0208, for euc-jp, iso-2022-jp and shift_jis."),
    ("kJis0212", "jis0212", "JIS X 0212, for euc-jp after a 0x8F lead byte."),
    ("kEucKr", "euc-kr", "euc-kr."),
    ("kGb18030", "gb18030", "The two-byte sequences of gbk and gb18030."),
]

LINE_LENGTH = 100
REPLACEMENT = 0xFFFD
BIG5_ASTRAL_PLANE = 0x20000


def fail(message):
    sys.exit("gen_charset_tables: " + message)


def read_index(data_dir, stem):
    """Pointer -> code point, as the standard says to read an index file."""
    entries = {}
    path = os.path.join(data_dir, "index-%s.txt" % stem)
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            pointer, code_point = int(fields[0]), int(fields[1], 16)
            if pointer in entries:
                fail("%s: pointer %d twice" % (path, pointer))
            entries[pointer] = code_point
    return entries


def read_encodings(data_dir):
    """[(canonical name, [labels])] in the standard's order; names and labels in lower case."""
    with open(os.path.join(data_dir, "encodings.json"), encoding="utf-8") as f:
        groups = json.load(f)
    encodings = []
    for group in groups:
        for encoding in group["encodings"]:
            labels = list(encoding["labels"])
            for label in labels:
                # Label matching relies on this: no label holds white space or upper case.
                if not re.fullmatch(r"[a-z0-9._:-]+", label):
                    fail("label %r has characters other than a-z 0-9 . _ : -" % label)
            encodings.append((encoding["name"].lower(), labels))
    return encodings


def decoder_kind(name):
    return MULTI_BYTE_KINDS.get(name, "SingleByte")


def single_byte_table(index):
    """Code points of bytes 0x80..0xFF: C1 controls and unmapped bytes become U+FFFD."""
    table = []
    for pointer in range(128):
        code_point = index.get(pointer)
        if code_point is None or 0x80 <= code_point <= 0x9F:
            code_point = REPLACEMENT
        if code_point > 0xFFFF or 0xD800 <= code_point <= 0xDFFF:
            fail("single-byte index maps %d to U+%04X" % (pointer, code_point))
        table.append(code_point)
    return table


def single_byte_utf8(table):
    """Each code point of a single-byte table as four bytes: its UTF-8 (two or three bytes, the
    rest 0) and then their number."""
    out = []
    for code_point in table:
        utf8 = chr(code_point).encode("utf-8")
        if not 2 <= len(utf8) <= 3:
            fail("single-byte table holds U+%04X, which is not two or three bytes of UTF-8" % code_point)
        out += list(utf8) + [0] * (3 - len(utf8)) + [len(utf8)]
    return out


def dense_table(index):
    """One uint16 per pointer from 0 to the largest, 0 where a pointer is unmapped."""
    table = [0] * (max(index) + 1)
    for pointer, code_point in index.items():
        if code_point == 0 or code_point > 0xFFFF or 0xD800 <= code_point <= 0xDFFF:
            fail("index maps %d to U+%04X, which the table cannot hold" % (pointer, code_point))
        table[pointer] = code_point
    return table


def big5_tables(index):
    """Low 16 bits per pointer, plus one bit per pointer saying the code point is in plane 2."""
    low = [0] * (max(index) + 1)
    plane2 = [0] * ((len(low) + 31) // 32)
    for pointer, code_point in index.items():
        if code_point > 0xFFFF:
            if code_point >> 16 != BIG5_ASTRAL_PLANE >> 16 or code_point & 0xFFFF == 0:
                fail("big5 maps %d to U+%04X, outside what the table can hold" % (pointer, code_point))
            plane2[pointer // 32] |= 1 << (pointer % 32)
        elif code_point == 0 or 0xD800 <= code_point <= 0xDFFF:
            fail("big5 maps %d to U+%04X" % (pointer, code_point))
        low[pointer] = code_point & 0xFFFF
    return low, plane2


def read_ucd_fields(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def lower_case_to_ascii(ucd_dir):
    """(code point, ASCII letter) for each character whose simple lower case is a different
    ASCII character. Only those can lower-case into a label, which is all ASCII."""
    pairs = []
    for fields in read_ucd_fields(os.path.join(ucd_dir, "UnicodeData.txt")):
        code_point, lower = int(fields[0], 16), fields[13]
        if lower and int(lower, 16) < 0x80 and int(lower, 16) != code_point:
            pairs.append((code_point, int(lower, 16)))
    pairs.sort()
    return pairs


def cpp_values(values, width, suffix=""):
    """The values as hex literals of `width` digits, indented by four, as many a line as fit."""
    per_line = (LINE_LENGTH - 4 + 1) // (width + len(suffix) + 4)
    lines = []
    for start in range(0, len(values), per_line):
        chunk = values[start:start + per_line]
        lines.append("    " + " ".join("0x%0*X%s," % (width, v, suffix) for v in chunk))
    return "\n".join(lines)


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


HEADER_NOTE = """\
// Generated by tools/gen_charset_tables.py from the WHATWG Encoding Standard's data files and
// the Unicode Character Database. Do not edit: change the generator and run it again.
"""


def generate(data_dir, ucd_dir):
    encodings = read_encodings(data_dir)
    single_byte_names = [name for name, _ in encodings
                         if decoder_kind(name) == "SingleByte" and
                         name not in SHARED_SINGLE_BYTE_INDEX]
    single_byte_row = {name: row for row, name in enumerate(single_byte_names)}
    for name, shared in SHARED_SINGLE_BYTE_INDEX.items():
        single_byte_row[name] = single_byte_row[shared]

    labels = sorted((label.encode("ascii"), number)
                    for number, (_, encoding_labels) in enumerate(encodings)
                    for label in encoding_labels)
    if len({label for label, _ in labels}) != len(labels):
        fail("a label names two encodings")
    longest_label = max(len(label) for label, _ in labels)

    indexes = {stem: dense_table(read_index(data_dir, stem)) for _, stem, _ in POINTER_INDEXES}
    big5_low, big5_plane2 = big5_tables(read_index(data_dir, "big5"))
    ranges = sorted(read_index(data_dir, "gb18030-ranges").items())
    katakana_index = read_index(data_dir, "iso-2022-jp-katakana")
    katakana = [katakana_index[p] for p in range(len(katakana_index))]
    lower = lower_case_to_ascii(ucd_dir)

    h = [HEADER_NOTE]
    h.append("""\
// The data behind the character sets: the label table, the code points of the single-byte
// encodings, the indexes of the multi-byte ones, and the lower-case mapping that label matching
// needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "charset/charset.h"

namespace svgfill::xmltree::charset::tables {
""")
    h.append("inline constexpr std::size_t kEncodingCount = %d;" % len(encodings))
    h.append("// Every encoding, in the order of the standard's table.")
    h.append("extern const Encoding kEncodings[kEncodingCount];\n")
    h.append("inline constexpr std::size_t kLongestLabel = %d;" % longest_label)
    h.append("""\
// A label's bytes are held in the entry itself, not pointed at: a table of pointers would be
// relocated, entry by entry, every time a position-independent program starts.
struct Label {
  char bytes[kLongestLabel + 1];
  std::uint8_t size;
  std::uint8_t encoding;  // position in kEncodings
  [[nodiscard]] constexpr std::string_view label() const { return {bytes, size}; }
};""")
    h.append("inline constexpr std::size_t kLabelCount = %d;" % len(labels))
    h.append("// Every label, lower case, sorted by its bytes.")
    h.append("extern const Label kLabels[kLabelCount];\n")
    h.append("inline constexpr std::size_t kSingleByteTableCount = %d;" % len(single_byte_names))
    h.append("""\
// The single-byte tables, a row an encoding (Encoding::singleByteTable): the code points of bytes
// 0x80..0xFF, 0xFFFD where the index maps a byte to a C1 control or leaves it unmapped; and the
// same as UTF-8, for the decoder: four bytes a byte, up to three of UTF-8 (then 0) and their
// number.""")
    h.append("extern const char16_t kSingleByte[kSingleByteTableCount][128];")
    h.append("extern const unsigned char kSingleByteUtf8[kSingleByteTableCount][128 * 4];\n")
    h.append("// The multi-byte indexes: element p holds the code point of pointer p, 0 where p is "
             "unmapped.")
    for cpp_name, stem, comment in POINTER_INDEXES:
        h.append("// %s" % comment)
        h.append("extern const std::uint16_t %s[%d];" % (cpp_name, len(indexes[stem])))
    h.append("""
// big5: the low 16 bits of each pointer's code point (0 where unmapped); where the pointer's bit
// in kBig5Plane2 is set, the code point is 0x20000 plus those bits.""")
    h.append("extern const std::uint16_t kBig5[%d];" % len(big5_low))
    h.append("extern const std::uint32_t kBig5Plane2[%d];\n" % len(big5_plane2))
    h.append("""\
// The four-byte sequences of gb18030: from each pointer on, code points count up from the
// range's first one.
struct Gb18030Range {
  std::uint32_t pointer;
  char32_t codePoint;
};""")
    h.append("extern const Gb18030Range kGb18030Ranges[%d];\n" % len(ranges))
    h.append("// Halfwidth to fullwidth katakana; only an iso-2022-jp encoder would use it.")
    h.append("extern const std::uint16_t kIso2022JpKatakana[%d];\n" % len(katakana))
    h.append("""\
struct LowerCaseToAscii {
  char32_t from;
  char to;
};""")
    h.append("// The characters whose Unicode simple lower-case mapping is another, ASCII, "
             "character;\n// sorted.")
    h.append("extern const LowerCaseToAscii kLowerCaseToAscii[%d];\n" % len(lower))
    h.append("}  // namespace svgfill::xmltree::charset::tables")
    header = "\n".join(h) + "\n"

    c = [HEADER_NOTE]
    c.append("// clang-format off")
    c.append('#include "charset/charset_tables.h"\n')
    c.append("namespace svgfill::xmltree::charset::tables {\n")
    c.append("const char16_t kSingleByte[kSingleByteTableCount][128] = {")
    for name in single_byte_names:
        table = single_byte_table(read_index(data_dir, name))
        c.append("  {  // %s" % name)
        c.append(cpp_values(table, 4))
        c.append("  },")
    c.append("};\n")
    c.append("const unsigned char kSingleByteUtf8[kSingleByteTableCount][128 * 4] = {")
    for name in single_byte_names:
        table = single_byte_table(read_index(data_dir, name))
        c.append("  {  // %s" % name)
        c.append(cpp_values(single_byte_utf8(table), 2))
        c.append("  },")
    c.append("};\n")

    # constinit: these tables are laid out by the compiler, never by code that
    # runs at start-up, so that they are ready for any caller, from any static constructor.
    c.append("// Both tables below are constant-initialised (constinit): no code fills them at start-up.")
    c.append("constinit const Encoding kEncodings[kEncodingCount] = {")
    for name, _ in encodings:
        kind = decoder_kind(name)
        table = str(single_byte_row[name]) if kind == "SingleByte" else "kNoSingleByteTable"
        c.append("    {%s, DecoderKind::%s, %s}," % (cpp_string(name), kind, table))
    c.append("};\n")

    c.append("constinit const Label kLabels[kLabelCount] = {")
    for label, number in labels:
        c.append("    {%s, %d, %d},  // %s" % (cpp_string(label.decode("ascii")), len(label),
                                             number, encodings[number][0]))
    c.append("};\n")

    for cpp_name, stem, _ in POINTER_INDEXES:
        c.append("const std::uint16_t %s[%d] = {" % (cpp_name, len(indexes[stem])))
        c.append(cpp_values(indexes[stem], 4))
        c.append("};\n")
    c.append("const std::uint16_t kBig5[%d] = {" % len(big5_low))
    c.append(cpp_values(big5_low, 4))
    c.append("};\n")
    c.append("const std::uint32_t kBig5Plane2[%d] = {" % len(big5_plane2))
    c.append(cpp_values(big5_plane2, 8, "u"))
    c.append("};\n")
    c.append("const Gb18030Range kGb18030Ranges[%d] = {" % len(ranges))
    for pointer, code_point in ranges:
        c.append("    {%d, 0x%04X}," % (pointer, code_point))
    c.append("};\n")
    c.append("const std::uint16_t kIso2022JpKatakana[%d] = {" % len(katakana))
    c.append(cpp_values(katakana, 4))
    c.append("};\n")
    c.append("const LowerCaseToAscii kLowerCaseToAscii[%d] = {" % len(lower))
    for code_point, letter in lower:
        c.append("    {0x%04X, '%s'}," % (code_point, chr(letter)))
    c.append("};\n")
    c.append("}  // namespace svgfill::xmltree::charset::tables")
    c.append("// clang-format on")
    source = "\n".join(c) + "\n"
    return header, source


# --- Check of the written source against the data files -------------------------------------


def parse_array(source, cpp_name):
    match = re.search(r"\b%s\[\d+\] = \{\n(.*?)\n\};" % re.escape(cpp_name), source, re.S)
    if not match:
        fail("generated source has no array %s" % cpp_name)
    return [int(v.rstrip("u"), 16) for v in re.findall(r"0x[0-9A-F]+u?", match.group(1))]


def check(source, data_dir, ucd_dir):
    """Reads the arrays back from the generated text and compares every entry with the data."""
    encodings = read_encodings(data_dir)

    rows = re.search(r"kSingleByte\[kSingleByteTableCount\]\[128\] = \{\n(.*?)\n\};", source,
                     re.S).group(1)
    row_tables = {}
    for name, body in re.findall(r"  \{  // (\S+)\n(.*?)\n  \},", rows, re.S):
        row_tables[name] = [int(v, 16) for v in re.findall(r"0x[0-9A-F]+", body)]
    row_names = list(row_tables)
    utf8_rows = re.search(r"kSingleByteUtf8\[kSingleByteTableCount\]\[128 \* 4\] = \{\n(.*?)\n\};",
                          source, re.S).group(1)
    utf8_tables = {}
    for name, body in re.findall(r"  \{  // (\S+)\n(.*?)\n  \},", utf8_rows, re.S):
        utf8_tables[name] = [int(v, 16) for v in re.findall(r"0x[0-9A-F]+", body)]
    if list(utf8_tables) != row_names:
        fail("check: the UTF-8 rows of the single-byte tables are not those of their code points")
    entries = re.findall(r'    \{"([^"]+)", DecoderKind::(\w+), (\d+|kNoSingleByteTable)\},', source)
    if [e[0] for e in entries] != [name for name, _ in encodings]:
        fail("check: the encodings table does not list the standard's encodings in order")
    for name, kind, row in entries:
        if kind != decoder_kind(name):
            fail("check: %s has decoder kind %s" % (name, kind))
        if (row == "kNoSingleByteTable") != (kind != "SingleByte"):
            fail("check: %s has the single-byte table %s" % (name, row))
        if kind != "SingleByte":
            continue
        index = read_index(data_dir, SHARED_SINGLE_BYTE_INDEX.get(name, name))
        table = row_tables[row_names[int(row)]]
        utf8 = utf8_tables[row_names[int(row)]]
        for byte in range(0x80, 0x100):
            expected = index.get(byte - 0x80, REPLACEMENT)
            if 0x80 <= expected <= 0x9F:
                expected = REPLACEMENT
            if table[byte - 0x80] != expected:
                fail("check: %s byte 0x%02X gives U+%04X, not U+%04X"
                     % (name, byte, table[byte - 0x80], expected))
            entry = utf8[4 * (byte - 0x80):4 * (byte - 0x80) + 4]
            if bytes(entry[:entry[3]]) != chr(expected).encode("utf-8") or \
                    any(entry[entry[3]:3]):
                fail("check: %s byte 0x%02X has the UTF-8 bytes %s, not those of U+%04X"
                     % (name, byte, entry, expected))

    label_rows = re.findall(r'    \{"([^"]+)", (\d+), (\d+)\},  // ', source)
    expected_labels = {label: number for number, (_, ls) in enumerate(encodings) for label in ls}
    if any(int(size) != len(label) for label, size, _ in label_rows):
        fail("check: a label's size is not its length")
    if len(label_rows) != len(expected_labels) or \
            dict((label, int(n)) for label, _, n in label_rows) != expected_labels:
        fail("check: the label table differs from encodings.json")
    if [label for label, _, _ in label_rows] != sorted(expected_labels, key=lambda s: s.encode()):
        fail("check: the label table is not sorted")

    for cpp_name, stem, _ in POINTER_INDEXES:
        table, index = parse_array(source, cpp_name), read_index(data_dir, stem)
        for pointer, value in enumerate(table):
            if value != index.get(pointer, 0):
                fail("check: %s pointer %d holds U+%04X" % (cpp_name, pointer, value))
        if max(index) >= len(table):
            fail("check: %s is too short" % cpp_name)

    low, plane2, index = parse_array(source, "kBig5"), parse_array(source, "kBig5Plane2"), \
        read_index(data_dir, "big5")
    for pointer, value in enumerate(low):
        if plane2[pointer // 32] >> (pointer % 32) & 1:
            value += BIG5_ASTRAL_PLANE
        if value != index.get(pointer, 0):
            fail("check: big5 pointer %d holds U+%04X" % (pointer, value))

    ranges = re.findall(r"    \{(\d+), 0x([0-9A-F]+)\},", source)
    if [(int(p), int(c, 16)) for p, c in ranges] != sorted(
            read_index(data_dir, "gb18030-ranges").items()):
        fail("check: the gb18030 ranges differ from the index")

    katakana = read_index(data_dir, "iso-2022-jp-katakana")
    if parse_array(source, "kIso2022JpKatakana") != [katakana[p] for p in range(len(katakana))]:
        fail("check: the katakana table differs from the index")

    lower = re.findall(r"    \{0x([0-9A-F]+), '(.)'\},", source)
    if [(int(a, 16), ord(b)) for a, b in lower] != lower_case_to_ascii(ucd_dir):
        fail("check: the lower-case table differs from UnicodeData.txt")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)
    parser.add_argument("data_dir", nargs="?", default=os.path.join(root, "tools", "data",
                        "whatwg-encoding"), help="directory with encodings.json and index-*.txt")
    parser.add_argument("--ucd", default=os.path.join(root, "tools", "data", "unicode"),
                        help="directory with UnicodeData.txt")
    parser.add_argument("--out", default=os.path.join(root, "xmltree", "src", "charset"),
                        help="output directory (default: xmltree/src/charset)")
    args = parser.parse_args()
    ucd_dir = args.ucd
    out_dir = args.out
    header, source = generate(args.data_dir, ucd_dir)
    check(source, args.data_dir, ucd_dir)
    for name, text in (("charset_tables.h", header), ("charset_tables.cpp", source)):
        with open(os.path.join(out_dir, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
