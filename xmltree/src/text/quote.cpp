/*
 * Turns text into a double-quoted literal, one decoded character at a time. Printable characters
 * are copied as they stand, the rest become short or hexadecimal escapes, and bytes that are not
 * UTF-8 are escaped singly.
 */
#include "svgfill/xmltree/names.h"

#include "text/unicode_tables.h"
#include "text/utf8.h"

namespace svgfill::xmltree {

namespace {

void AppendHex(std::string& out, char32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Highest digit first, padded with zeros: 0x1B with two digits gives 1 at shift 4, then b at
  // shift 0.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out.push_back(kHex[(value >> shift) & 0xF]);
}

}  // namespace

std::string QuoteString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    char32_t c = 0;
    std::size_t n = DecodeUtf8(p, end, c);
    if (n == 0) {
      // Only one byte is consumed, so decoding resumes at the next and a valid character after a
      // stray byte survives.
      out += "\\x";
      AppendHex(out, *p, 2);
      ++p;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (IsPrintable(c)) {
          out.append(reinterpret_cast<const char*>(p), n);
        } else if (c < 0x80) {
          out += "\\x";
          AppendHex(out, c, 2);
        } else if (c < 0x10000) {
          // The width is fixed by range, so a following hex digit cannot be read as part of the
          // escape.
          out += "\\u";
          AppendHex(out, c, 4);
        } else {
          out += "\\U";
          AppendHex(out, c, 8);
        }
    }
    p += n;
  }
  out.push_back('"');
  return out;
}

}  // namespace svgfill::xmltree
