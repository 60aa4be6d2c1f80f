// EUC-JP: ASCII; 0x8E and a byte 0xA1..0xDF for halfwidth katakana; two bytes 0xA1..0xFE looked
// up in the JIS X 0208 index; 0x8F and two such bytes looked up in the JIS X 0212 index.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "charset/charset_tables.h"
#include "charset/decoders.h"
#include "charset/pointer_shares.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

constexpr bool IsRowByte(unsigned char b) {
  return b >= 0xA1 && b <= 0xFE;
}

// The fast path's pointers: 94 x 94 row bytes.
constexpr PointerShares kLeadShares = SharesOf({{0xA1, 0xFE, 0, 94}});
constexpr PointerShares kTrailShares = SharesOf({{0xA1, 0xFE, 0, 1}});

// The code point of two row bytes in one of the two 94 x 94 indexes, or 0 where there is none.
template <std::size_t kSize>
char32_t CodePointOf(const std::uint16_t (&index)[kSize], unsigned char lead, unsigned char trail) {
  const std::size_t pointer = (lead - 0xA1u) * 94 + (trail - 0xA1u);
  return pointer < kSize ? index[pointer] : 0;
}

// What a sequence decodes to and the bytes it takes; `consumed` 0: more input is needed.
struct Step {
  char32_t c;
  std::size_t consumed;
};

// The sequence that starts with the non-ASCII byte p[0], of which `available` are present.
Step DecodeSequence(const unsigned char* p, std::size_t available, bool last) {
  const unsigned char b = p[0];
  if (b != 0x8E && b != 0x8F && !IsRowByte(b)) return {kReplacementCharacter, 1};
  const Step cutOff{kReplacementCharacter, last ? available : 0};
  if (available < 2) return cutOff;
  const unsigned char second = p[1];
  // A failed sequence keeps an ASCII byte that it stopped at for the next character.
  const Step failed{kReplacementCharacter, second < 0x80 ? std::size_t{1} : 2};
  if (b == 0x8E) {
    return second >= 0xA1 && second <= 0xDF ? Step{0xFF61 - 0xA1 + char32_t{second}, 2} : failed;
  }
  if (b == 0x8F) {
    if (!IsRowByte(second)) return failed;
    if (available < 3) return cutOff;
    const unsigned char third = p[2];
    const char32_t c = IsRowByte(third) ? CodePointOf(tables::kJis0212, second, third) : 0;
    if (c != 0) return {c, 3};
    return {kReplacementCharacter, third < 0x80 ? std::size_t{2} : 3};
  }
  const char32_t c = IsRowByte(second) ? CodePointOf(tables::kJis0208, b, second) : 0;
  return c != 0 ? Step{c, 2} : failed;
}

class EucJpDecoder final : public Decoder {
 public:
  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool last) override {
    // The fast path: two row bytes that JIS X 0208 maps.
    const auto twoBytes = [](unsigned char lead, unsigned char trail) {
      return IndexEntry(kLeadShares, kTrailShares, tables::kJis0208, lead, trail);
    };
    return DecodeAsciiCompatible(input, output, last, twoBytes,
                                 [](const unsigned char* p, std::size_t available, bool end) {
                                   const Step step = DecodeSequence(p, available, end);
                                   return Decoded{step.c, 0, step.consumed};
                                 });
  }
};

}  // namespace

std::unique_ptr<Decoder> MakeEucJpDecoder() {
  return std::make_unique<EucJpDecoder>();
}

}  // namespace svgfill::xmltree::charset
