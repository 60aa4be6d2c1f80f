// x-user-defined: bytes 0x00..0x7F stand for themselves, a byte b from 0x80 to 0xFF gives the
// private-use character U+F780 + (b - 0x80). A single-byte encoding with a table of its own.
#include <array>

#include "charset/decoders.h"

namespace svgfill::xmltree::charset {
namespace {

constexpr std::array<char16_t, 128> kXUserDefined = [] {
  std::array<char16_t, 128> table{};
  for (unsigned b = 0; b < 128; ++b) table[b] = static_cast<char16_t>(0xF780 + b);
  return table;
}();

}  // namespace

std::unique_ptr<Decoder> MakeXUserDefinedDecoder() {
  return MakeSingleByteDecoder(kXUserDefined.data());
}

}  // namespace svgfill::xmltree::charset
