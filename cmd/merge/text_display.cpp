/*
 * Prepares user text for error messages: quotes it with invisible characters escaped, says in
 * words what is hidden in it, and picks the nearest of several candidates. Everything here steps
 * through the text with one lenient UTF-8 decoder, which advances at least one byte even on
 * malformed input, so the loops end. The two display functions look each code point up in a single
 * table, so what one escapes the other can name; plain spaces and tabs at the ends are handled
 * apart from that table.
 */
#include "text_display.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "svgfill/xmltree/names.h"

namespace svgfill::merge {

namespace {

struct Hidden {
  char32_t code;
  std::string_view name;
};

// Characters a user cannot see in a header or a label, or cannot tell from a space.
constexpr Hidden kHidden[] = {
    {0x00A0, "a no-break space"},
    {0x00AD, "a soft hyphen"},
    {0x034F, "a combining grapheme joiner"},
    {0x061C, "an Arabic letter mark"},
    {0x115F, "a Hangul filler"},
    {0x180E, "a Mongolian vowel separator"},
    {0x2007, "a figure space"},
    {0x200B, "a zero-width space"},
    {0x200C, "a zero-width non-joiner"},
    {0x200D, "a zero-width joiner"},
    {0x200E, "a left-to-right mark"},
    {0x200F, "a right-to-left mark"},
    {0x202F, "a narrow no-break space"},
    {0x2060, "a word joiner"},
    {0x3000, "an ideographic space"},
    {0xFEFF, "a byte-order mark"},
};

const Hidden* FindHidden(char32_t code) {
  for (const Hidden& h : kHidden) {
    if (h.code == code) return &h;
  }
  return nullptr;
}

// The code point at `text[i]` and its length; a byte that starts no valid sequence is itself.
char32_t Decode(std::string_view text, std::size_t i, std::size_t& length) {
  const auto b = static_cast<unsigned char>(text[i]);
  length = 1;
  if (b < 0x80) return b;
  std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  // A stray continuation byte or a sequence cut off by the end gives 0xFFFFFFFF with length still
  // 1. That value is in no table entry, so such bytes are never taken for hidden characters, and
  // decoding resumes at the next byte.
  if (n == 0 || i + n > text.size()) return 0xFFFFFFFF;
  // The mask keeps the payload bits of the lead byte. For C2 AD, n is 2, C2 & 1F is 2, and (2 <<
  // 6) | 2D gives AD, the soft hyphen.
  char32_t code = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0xFFFFFFFF;
    code = (code << 6) | (c & 0x3F);
  }
  length = n;
  return code;
}

// Writes exactly four digits, highest first, which is enough because every code in kHidden fits in
// 16 bits.
std::string Escape(char32_t code) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(code >> shift) & 0xF];
  return out;
}

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    out.push_back(Decode(text, i, length));
    i += length;
  }
  return out;
}

}  // namespace

std::string ShowText(std::string_view text) {
  std::string out = "\"";
  std::size_t plain = 0;  // where the text not yet quoted begins
  auto flush = [&](std::size_t end) {
    std::string quoted = xmltree::QuoteString(text.substr(plain, end - plain));
    // Drops the quotes QuoteString puts around each run, so that the runs and the escapes between
    // them share the single outer pair.
    out.append(quoted, 1, quoted.size() - 2);
  };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const char32_t code = Decode(text, i, length);
    if (FindHidden(code) != nullptr) {
      flush(i);
      out += Escape(code);
      // The next run starts after the hidden character, so its raw bytes are never copied.
      plain = i + length;
    }
    i += length;
  }
  flush(text.size());
  out += '"';
  return out;
}

std::string DescribeHidden(std::string_view text) {
  std::string found;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const char32_t code = Decode(text, i, length);
    // Only the first hidden character is reported, which keeps the message short.
    if (const Hidden* h = FindHidden(code)) {
      found = "it holds " + std::string(h->name) + " (" + Escape(code) + ")";
      break;
    }
    i += length;
  }
  auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  std::string ends;
  // The front is tested first, so a text with spaces at both ends, or of one space only, is said
  // to begin with one.
  if (!text.empty() && isSpace(text.front())) {
    ends = text.front() == ' ' ? "it begins with a space" : "it begins with a tab";
  } else if (!text.empty() && isSpace(text.back())) {
    ends = text.back() == ' ' ? "it ends with a space" : "it ends with a tab";
  }
  if (found.empty()) return ends;
  if (ends.empty()) return found;
  return found + " and " + ends.substr(3);
}

std::string_view ClosestText(std::string_view text, std::span<const std::string_view> candidates) {
  const std::vector<char32_t> a = CodePoints(text);
  std::string_view best;
  std::size_t bestDistance = SIZE_MAX;
  std::vector<std::size_t> previous, current;
  for (std::string_view candidate : candidates) {
    const std::vector<char32_t> b = CodePoints(candidate);
    // The distance is at least the difference in length.
    const std::size_t floor = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    // A candidate that can at best tie is skipped, which also keeps the first of equals.
    if (floor >= bestDistance) continue;
    previous.resize(b.size() + 1);
    current.resize(b.size() + 1);
    // Row zero: reaching the first j characters of the candidate from nothing takes j insertions.
    // Only two rows of the table are kept.
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      current[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j) {
        const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
        current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      }
      // The finished row becomes previous, so the full distance is read there after the loop, also
      // when the text is empty and no row was computed. Swapped letters cost two: "nmae" to "name"
      // is 2.
      std::swap(previous, current);
    }
    if (previous[b.size()] < bestDistance) {
      bestDistance = previous[b.size()];
      best = candidate;
    }
  }
  return best;
}

}  // namespace svgfill::merge
