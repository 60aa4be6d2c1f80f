// The single-byte encodings: bytes 0x00..0x7F stand for themselves, bytes 0x80..0xFF are looked
// up in the encoding's table (which already holds U+FFFD for unmapped bytes and C1 controls).
//
// The decoder copies the UTF-8 bytes of every byte value into a table of its own. While a block of
// input and room for its longest text are left, it decodes a step at a time: a block of ASCII;
// the ASCII before a byte beyond it, then that byte; or a block that begins beyond ASCII (as in
// Cyrillic or Greek) byte by byte through the table. The rest of the input goes a byte at a time,
// checking the room for each.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "simd/byte_scan.h"
#include "charset/decoders.h"

namespace svgfill::xmltree::charset {
namespace {

// The UTF-8 bytes of one byte value, with their number in the fourth byte (as the encodings'
// tables hold them), so that a character is written by one four-byte copy (the fourth byte lands
// in room that the next one overwrites).
struct Utf8Bytes {
  unsigned char bytes[3];
  unsigned char length;
};
static_assert(sizeof(Utf8Bytes) == 4);

// What one step of the block loop writes at most: three bytes for each byte of a block. The
// four-byte copy of the last character stores one byte more.
constexpr std::size_t kStepOutput = 3 * scan::kBlock;

// The ASCII half of every table, made at compile time.
constexpr std::array<Utf8Bytes, 0x80> kAsciiUtf8 = [] {
  std::array<Utf8Bytes, 0x80> ascii{};
  for (unsigned b = 0; b < 0x80; ++b) ascii[b] = {{static_cast<unsigned char>(b), 0, 0}, 1};
  return ascii;
}();

class SingleByteDecoder final : public Decoder {
 public:
  explicit SingleByteDecoder(const unsigned char* utf8) {
    std::copy(kAsciiUtf8.begin(), kAsciiUtf8.end(), utf8_.begin());
    std::memcpy(utf8_.data() + 0x80, utf8, 0x80 * sizeof(Utf8Bytes));
  }

  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool /*last*/) override {
    const unsigned char* p = input.data();
    const unsigned char* const inEnd = p + input.size();
    unsigned char* out = output.data();
    unsigned char* const outEnd = out + output.size();
    // Each step reads at most a block and writes at most kStepOutput bytes: the steps that the
    // input and the room (less the copy's extra byte) hold are counted in advance.
    while (true) {
      const auto room = static_cast<std::size_t>(outEnd - out);
      std::size_t steps = static_cast<std::size_t>(inEnd - p) / scan::kBlock;
      const std::size_t fit = room == 0 ? 0 : (room - 1) / kStepOutput;
      if (fit < steps) steps = fit;
      if (steps == 0) break;
      for (; steps != 0; --steps) {
        const scan::Block block = scan::Block::Load(p);
        const scan::Mask high = block.high();
        block.store(out);
        if (!high.any()) {  // a block of ASCII
          p += scan::kBlock;
          out += scan::kBlock;
          continue;
        }
        const unsigned ascii = high.first();
        if (ascii != 0) {  // the ASCII before a byte beyond it, then that byte
          p += ascii;
          out += ascii;
          out = putUnchecked(out, *p++);
          continue;
        }
        // A block that begins beyond ASCII, as most do in Cyrillic or Greek: byte by byte.
        for (std::size_t k = 0; k < scan::kBlock; ++k) out = putUnchecked(out, p[k]);
        p += scan::kBlock;
      }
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

std::unique_ptr<Decoder> MakeSingleByteDecoder(const unsigned char* utf8) {
  return std::make_unique<SingleByteDecoder>(utf8);
}

}  // namespace svgfill::xmltree::charset
