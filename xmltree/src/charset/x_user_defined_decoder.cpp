// x-user-defined: bytes 0x00..0x7F stand for themselves, a byte b from 0x80 to 0xFF gives the
// private-use character U+F780 + (b - 0x80). A single-byte encoding with a table of its own.
#include <array>

#include "charset/decoders.h"

namespace svgfill::xmltree::charset {
namespace {

// The UTF-8 of U+F780..U+F7FF, in the form of the single-byte encodings' tables: EF, then
// 0x9E or 0x9F, then the low six bits, and the length 3.
constexpr std::array<unsigned char, 128 * 4> kXUserDefined = [] {
  std::array<unsigned char, 128 * 4> table{};
  for (unsigned b = 0; b < 128; ++b) {
    const unsigned c = 0xF780 + b;
    table[4 * b] = static_cast<unsigned char>(0xE0 | (c >> 12));
    table[4 * b + 1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    table[4 * b + 2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    table[4 * b + 3] = 3;
  }
  return table;
}();

}  // namespace

std::unique_ptr<Decoder> MakeXUserDefinedDecoder() {
  return MakeSingleByteDecoder(kXUserDefined.data());
}

}  // namespace svgfill::xmltree::charset
