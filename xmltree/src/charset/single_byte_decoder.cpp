// The single-byte encodings: bytes 0x00..0x7F stand for themselves, bytes 0x80..0xFF are looked
// up in the encoding's table (which already holds U+FFFD for unmapped bytes and C1 controls).
//
// The decoder turns the table into the UTF-8 bytes of every byte value, once. Where a block of
// input and room for the longest text a block can give are left, it copies ASCII a block at a
// time, writes a byte beyond ASCII after the ASCII bytes before it (a sparse block), or every
// byte of the block through the table (a block that begins beyond ASCII: Cyrillic, Greek,
// Hebrew); the rest of the input goes a byte at a time, checking the room for each.
#include <array>
#include <cstddef>
#include <cstring>

#include "byte_scan.h"
#include "charset/decoders.h"

namespace svgfill::xmltree::charset {
namespace {

// The UTF-8 bytes of one byte value, with their number in the fourth byte, so that a character
// is written by one four-byte copy (the fourth byte lands in room that the next one overwrites).
struct Utf8Bytes {
  unsigned char bytes[3];
  unsigned char length;
};
static_assert(sizeof(Utf8Bytes) == 4);

constexpr Utf8Bytes Utf8Of(char32_t c) {
  if (c < 0x80) return {{static_cast<unsigned char>(c), 0, 0}, 1};
  if (c < 0x800) {
    return {{static_cast<unsigned char>(0xC0 | (c >> 6)),
             static_cast<unsigned char>(0x80 | (c & 0x3F)), 0},
            2};
  }
  return {{static_cast<unsigned char>(0xE0 | (c >> 12)),
           static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<unsigned char>(0x80 | (c & 0x3F))},
          3};
}

// Room that one block of input needs at most: three bytes a byte, and the fourth byte of the
// last one's copy.
constexpr std::size_t kBlockRoom = 3 * scan::kBlock + 1;

class SingleByteDecoder final : public Decoder {
 public:
  explicit SingleByteDecoder(const char16_t* table) {
    for (unsigned b = 0; b < 0x80; ++b) utf8_[b] = Utf8Of(b);
    for (unsigned b = 0x80; b < 0x100; ++b) utf8_[b] = Utf8Of(table[b - 0x80]);
  }

  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool /*last*/) override {
    const unsigned char* p = input.data();
    const unsigned char* const inEnd = p + input.size();
    unsigned char* out = output.data();
    unsigned char* const outEnd = out + output.size();
    while (static_cast<std::size_t>(inEnd - p) >= scan::kBlock &&
           static_cast<std::size_t>(outEnd - out) >= kBlockRoom) {
      const scan::Block block = scan::Block::Load(p);
      const scan::Mask high = block.high();
      block.store(out);
      if (!high.any()) {
        p += scan::kBlock;
        out += scan::kBlock;
        continue;
      }
      const unsigned ascii = high.first();
      if (ascii != 0) {
        p += ascii;
        out += ascii;
        out = putUnchecked(out, *p++);
        continue;
      }
      for (std::size_t k = 0; k < scan::kBlock; ++k) out = putUnchecked(out, p[k]);
      p += scan::kBlock;
    }
    for (; p != inEnd; ++p) {
      const Utf8Bytes& c = utf8_[*p];
      if (static_cast<std::size_t>(outEnd - out) < c.length) {
        return {static_cast<std::size_t>(p - input.data()),
                static_cast<std::size_t>(out - output.data()), DecodeStatus::NeedOutput};
      }
      for (unsigned k = 0; k < c.length; ++k) out[k] = c.bytes[k];
      out += c.length;
    }
    return {input.size(), static_cast<std::size_t>(out - output.data()), DecodeStatus::Done};
  }

 private:
  // Writes the text of `byte` at `out`, which has room for 4 bytes; returns the byte after it.
  unsigned char* putUnchecked(unsigned char* out, unsigned char byte) const {
    const Utf8Bytes& c = utf8_[byte];
    std::memcpy(out, &c, sizeof c);
    return out + c.length;
  }

  std::array<Utf8Bytes, 256> utf8_;
};

}  // namespace

std::unique_ptr<Decoder> MakeSingleByteDecoder(const char16_t* table) {
  return std::make_unique<SingleByteDecoder>(table);
}

}  // namespace svgfill::xmltree::charset
