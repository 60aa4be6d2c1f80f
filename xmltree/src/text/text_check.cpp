/*
 * Checks XML names and text and trims white space, over UTF-8 bytes. Names take a table lookup for
 * ASCII and are decoded only beyond it, while the text check carries a state from byte to byte.
 * The public checks at the end rest on these.
 */
#include "text/text_check.h"

#include "svgfill/xmltree/names.h"

#include <array>

#include "text/unicode_tables.h"
#include "text/utf8.h"
#include "simd/utf8_check.h"

namespace svgfill::xmltree {

// ASCII name characters: 1 may begin a name, 2 may follow.
constexpr std::array<unsigned char, 128> MakeAsciiNameTable() {
  std::array<unsigned char, 128> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = 3;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = 3;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = 2;
  table['_'] = table[':'] = 3;
  table['.'] = table['-'] = 2;
  return table;
}
constexpr std::array<unsigned char, 128> kAsciiName = MakeAsciiNameTable();

bool IsXmlName(std::string_view name) {
  if (name.empty()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const unsigned char* end = p + name.size();
  bool first = true;
  while (p < end) {
    if (*p < 0x80) {
      // The bit tested depends on position: a digit holds 2, so it fails against 1 at the start
      // but passes against 2 later.
      if ((kAsciiName[*p] & (first ? 1 : 2)) == 0) return false;
      first = false;
      ++p;
      continue;
    }
    char32_t c = 0;
    std::size_t n = DecodeUtf8(p, end, c);
    if (n == 0) return false;
    if (first ? !IsXmlNameStartChar(c) : !IsXmlNameChar(c)) return false;
    first = false;
    p += n;
  }
  return true;
}

std::string_view TrimWhiteSpace(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = begin + text.size();
  while (begin < end) {
    char32_t c = 0;
    std::size_t n = DecodeUtf8(begin, end, c);
    // Malformed bytes end the trimming and are kept.
    if (n == 0 || !IsWhiteSpace(c)) break;
    begin += n;
  }
  while (begin < end) {
    // Step back to the start of the last character (at most three continuation bytes).
    const unsigned char* last = end - 1;
    while (last > begin && (*last & 0xC0) == 0x80 && end - last < 4) --last;
    char32_t c = 0;
    std::size_t n = DecodeUtf8(last, end, c);
    // The decoded character must reach exactly to the end. For the bytes 20 80, the step back
    // lands on the space, whose length 1 falls short of 2, so both bytes stay.
    if (n == 0 || last + n != end || !IsWhiteSpace(c)) break;
    end = last;
  }
  return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

}  // namespace svgfill::xmltree

#include "svgfill/xmltree/names.h"

bool svgfill::xmltree::IsValidXmlName(std::string_view name) {
  return IsXmlName(name);
}
bool svgfill::xmltree::IsValidXmlText(std::string_view text) {
  std::uint8_t state = utf8::kBetween;
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
    state = utf8::Check(state, &b, 1);
  }
  // Ending in any state but the starting one fails, so text cut off inside a character is refused,
  // while empty text passes.
  return state == utf8::kBetween;
}
