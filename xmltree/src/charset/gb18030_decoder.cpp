// gb18030 and gbk: one byte for ASCII and 0x80 (the euro sign), two bytes looked up in the
// gb18030 index, and in gb18030 four bytes (lead, digit, lead, digit) counted through the
// ranges of the four-byte index. gbk has no four-byte sequences: there a lead byte followed by
// a digit gives U+FFFD for the lead byte alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "charset/charset_tables.h"
#include "charset/decoders.h"
#include "charset/pointer_shares.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

constexpr bool IsLead(unsigned char b) {
  return b >= 0x81 && b <= 0xFE;
}
constexpr bool IsDigit(unsigned char b) {
  return b >= 0x30 && b <= 0x39;
}

// The code point of a four-byte pointer, or 0 where there is none.
char32_t RangesCodePoint(std::uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  const auto* ranges = std::begin(tables::kGb18030Ranges);
  const auto* after = std::upper_bound(
      ranges, std::end(tables::kGb18030Ranges), pointer,
      [](std::uint32_t p, const tables::Gb18030Range& range) { return p < range.pointer; });
  const tables::Gb18030Range& range = *(after - 1);  // the first range starts at pointer 0
  return range.codePoint + (pointer - range.pointer);
}

// The fast path's pointers: rows of 190, columns from the two ranges of trail bytes (which leave
// out the digits that begin the four-byte sequences).
constexpr PointerShares kLeadShares = SharesOf({{0x81, 0xFE, 0, 190}});
constexpr PointerShares kTrailShares = SharesOf({{0x40, 0x7E, 0, 1}, {0x80, 0xFE, 0x80 - 0x41, 1}});

// The code point of a two-byte sequence, or 0 where it has none.
char32_t TwoByteCodePoint(unsigned char lead, unsigned char trail) {
  if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE))) return 0;
  const unsigned offset = trail < 0x7F ? 0x40 : 0x41;
  const unsigned pointer = (lead - 0x81u) * 190 + (trail - offset);
  return pointer < std::size(tables::kGb18030) ? tables::kGb18030[pointer] : 0;
}

// What a sequence decodes to: the character, and the bytes it takes. `consumed` 0: the input
// ends inside the sequence and more input is needed to decide.
struct Step {
  char32_t c;
  std::size_t consumed;
};

class Gb18030Decoder final : public Decoder {
 public:
  explicit Gb18030Decoder(bool fourByteSequences) : fourByteSequences_(fourByteSequences) {}

  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool last) override {
    // The fast path: two bytes that the two-byte index maps. A digit as the second byte is
    // outside its trail bytes: the four-byte sequences (and gbk's lead byte alone) go to the step.
    const auto twoBytes = [](unsigned char lead, unsigned char trail) {
      return IndexEntry(kLeadShares, kTrailShares, tables::kGb18030, lead, trail);
    };
    return DecodeAsciiCompatible(input, output, last, twoBytes,
                                 [this](const unsigned char* p, std::size_t available, bool end) {
                                   if (p[0] == 0x80) return Decoded{0x20AC, 0, 1};
                                   if (!IsLead(p[0])) return Decoded{kReplacementCharacter, 0, 1};
                                   const Step step = decodeSequence(p, available, end);
                                   return Decoded{step.c, 0, step.consumed};
                                 });
  }

 private:
  // The sequence that starts with the lead byte p[0], of which `available` bytes are present.
  [[nodiscard]] Step decodeSequence(const unsigned char* p, std::size_t available,
                                    bool last) const {
    // Input that ends inside a sequence waits for more, or at the very end is one U+FFFD.
    const Step cutOff{kReplacementCharacter, last ? available : 0};
    const Step leadAlone{kReplacementCharacter, 1};
    if (available < 2) return cutOff;
    if (!IsDigit(p[1])) {
      const char32_t c = TwoByteCodePoint(p[0], p[1]);
      if (c != 0) return {c, 2};
      return {kReplacementCharacter, p[1] < 0x80 ? std::size_t{1} : 2};  // keep an ASCII byte
    }
    if (!fourByteSequences_) return leadAlone;
    if (available < 3) return cutOff;
    if (!IsLead(p[2])) return leadAlone;
    if (available < 4) return cutOff;
    if (!IsDigit(p[3])) return leadAlone;
    const std::uint32_t pointer =
        (p[0] - 0x81u) * 12600 + (p[1] - 0x30u) * 1260 + (p[2] - 0x81u) * 10 + (p[3] - 0x30u);
    const char32_t c = RangesCodePoint(pointer);
    return {c != 0 ? c : kReplacementCharacter, 4};
  }

  bool fourByteSequences_;
};

}  // namespace

std::unique_ptr<Decoder> MakeGb18030Decoder(bool fourByteSequences) {
  return std::make_unique<Gb18030Decoder>(fourByteSequences);
}

}  // namespace svgfill::xmltree::charset
