// EUC-KR (Windows code page 949): ASCII, or a lead byte 0x81..0xFE and a trail byte
// 0x41..0xFE looked up in the euc-kr index.
#include <cstddef>
#include <iterator>

#include "charset/charset_tables.h"
#include "charset/decoders.h"
#include "charset/pointer_shares.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

// The fast path's pointers: rows of 190, columns from trail byte 0x41.
constexpr PointerShares kLeadShares = SharesOf({{0x81, 0xFE, 0, 190}});
constexpr PointerShares kTrailShares = SharesOf({{0x41, 0xFE, 0, 1}});

// The code point of a lead and a trail byte, or 0 where they have none.
char32_t CodePointOf(unsigned char lead, unsigned char trail) {
  if (trail < 0x41 || trail > 0xFE) return 0;
  const std::size_t pointer = (lead - 0x81u) * 190 + (trail - 0x41u);
  return pointer < std::size(tables::kEucKr) ? tables::kEucKr[pointer] : 0;
}

class EucKrDecoder final : public Decoder {
 public:
  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool last) override {
    return DecodeAsciiCompatible(input, output, last, TwoBytes, Step);
  }

 private:
  // The fast path: the character of a lead and a trail byte that the index maps, or 0.
  static char32_t TwoBytes(unsigned char lead, unsigned char trail) {
    return IndexEntry(kLeadShares, kTrailShares, tables::kEucKr, lead, trail);
  }

  static Decoded Step(const unsigned char* p, std::size_t available, bool last) {
    const unsigned char lead = p[0];
    if (lead < 0x81 || lead > 0xFE) return {kReplacementCharacter, 0, 1};
    if (available < 2) return {kReplacementCharacter, 0, last ? std::size_t{1} : 0};
    const unsigned char trail = p[1];
    const char32_t mapped = CodePointOf(lead, trail);
    if (mapped != 0) return {mapped, 0, 2};
    return {kReplacementCharacter, 0, trail >= 0x80 ? std::size_t{2} : 1};  // keep an ASCII byte
  }
};

}  // namespace

std::unique_ptr<Decoder> MakeEucKrDecoder() {
  return std::make_unique<EucKrDecoder>();
}

}  // namespace svgfill::xmltree::charset
