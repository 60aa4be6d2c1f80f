// Shift_JIS: ASCII and 0x80 stand for themselves, 0xA1..0xDF are halfwidth katakana, and a lead
// byte 0x81..0x9F or 0xE0..0xFC with a trail byte is looked up in the JIS X 0208 index. The
// user-defined range (lead bytes 0xF0..0xF9, which Windows maps to private use) decodes to
// U+FFFD, a whole two-byte sequence for one U+FFFD.
#include <cstddef>
#include <iterator>

#include "charset/charset_tables.h"
#include "charset/decoders.h"
#include "charset/pointer_shares.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

constexpr bool IsLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The pointers of the user-defined range.
constexpr long kUserDefinedFirst = 8836;
constexpr long kUserDefinedLast = 10715;

// The fast path's pointers: rows of 188 from the two ranges of lead bytes, columns from the two
// ranges of trail bytes.
constexpr PointerShares kLeadShares =
    SharesOf({{0x81, 0x9F, 0, 188}, {0xE0, 0xFC, (0xE0 - 0xC1) * 188, 188}});
constexpr PointerShares kTrailShares = SharesOf({{0x40, 0x7E, 0, 1}, {0x80, 0xFC, 0x80 - 0x41, 1}});

// The pointer of a lead and a trail byte, or -1 for a trail byte outside the two ranges.
constexpr long PointerOf(unsigned char lead, unsigned char trail) {
  if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) return -1;
  const long offset = trail < 0x7F ? 0x40 : 0x41;
  const long leadOffset = lead < 0xA0 ? 0x81 : 0xC1;
  return (lead - leadOffset) * 188 + (trail - offset);
}

class ShiftJisDecoder final : public Decoder {
 public:
  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool last) override {
    return DecodeAsciiCompatible(input, output, last, TwoBytes, Step);
  }

 private:
  // The fast path: the character of a lead and a trail byte that JIS X 0208 maps, or 0. The
  // index maps nothing in the user-defined range, so those pointers come back 0 here too.
  static char32_t TwoBytes(unsigned char lead, unsigned char trail) {
    return IndexEntry(kLeadShares, kTrailShares, tables::kJis0208, lead, trail);
  }

  static Decoded Step(const unsigned char* p, std::size_t available, bool last) {
    const unsigned char b = p[0];
    if (b == 0x80) return {0x80, 0, 1};
    if (b >= 0xA1 && b <= 0xDF) return {0xFF61 - 0xA1 + char32_t{b}, 0, 1};
    if (!IsLead(b)) return {kReplacementCharacter, 0, 1};
    if (available < 2) return {kReplacementCharacter, 0, last ? std::size_t{1} : 0};
    const unsigned char trail = p[1];
    const long pointer = PointerOf(b, trail);
    if (pointer >= kUserDefinedFirst && pointer <= kUserDefinedLast) {
      return {kReplacementCharacter, 0, 2};
    }
    const char32_t mapped =
        pointer >= 0 && static_cast<std::size_t>(pointer) < std::size(tables::kJis0208)
            ? tables::kJis0208[pointer]
            : 0;
    if (mapped != 0) return {mapped, 0, 2};
    return {kReplacementCharacter, 0, trail >= 0x80 ? std::size_t{2} : 1};  // keep an ASCII byte
  }
};

}  // namespace

std::unique_ptr<Decoder> MakeShiftJisDecoder() {
  return std::make_unique<ShiftJisDecoder>();
}

}  // namespace svgfill::xmltree::charset
