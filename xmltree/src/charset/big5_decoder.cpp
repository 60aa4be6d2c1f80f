// Big5 (with the Hong Kong extensions of the index): ASCII, or a lead byte 0x81..0xFE and a
// trail byte looked up in the big5 index. Four pointers give two code points each.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "charset/charset_tables.h"
#include "charset/decoders.h"
#include "charset/pointer_shares.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

// The fast path's pointers: rows of 157, columns from the two ranges of trail bytes.
constexpr PointerShares kLeadShares = SharesOf({{0x81, 0xFE, 0, 157}});
constexpr PointerShares kTrailShares = SharesOf({{0x40, 0x7E, 0, 1}, {0xA1, 0xFE, 0xA1 - 0x62, 1}});

// The pointer of a lead and a trail byte, or -1 for a trail byte outside the two ranges.
constexpr long PointerOf(unsigned char lead, unsigned char trail) {
  if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE))) return -1;
  const long offset = trail < 0x7F ? 0x40 : 0x62;
  return (lead - 0x81L) * 157 + (trail - offset);
}

// The code point of a pointer, or 0 where it has none.
char32_t CodePointOf(long pointer) {
  if (pointer < 0 || static_cast<std::size_t>(pointer) >= std::size(tables::kBig5)) return 0;
  const auto p = static_cast<std::size_t>(pointer);
  const char32_t low = tables::kBig5[p];
  const bool plane2 = ((tables::kBig5Plane2[p / 32] >> (p % 32)) & 1u) != 0;
  return plane2 ? 0x20000 + low : low;
}

// The pointers that stand for a letter and a combining mark: Ê or ê with a macron or a caron.
struct Pair {
  long pointer;
  char32_t first;
  char32_t second;
};
constexpr Pair kPairs[] = {
    {1133, 0x00CA, 0x0304},
    {1135, 0x00CA, 0x030C},
    {1164, 0x00EA, 0x0304},
    {1166, 0x00EA, 0x030C},
};

class Big5Decoder final : public Decoder {
 public:
  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool last) override {
    return DecodeAsciiCompatible(input, output, last, TwoBytes, Step);
  }

 private:
  // The fast path: the character of a lead and a trail byte whose pointer the index maps to one
  // character of the Basic Multilingual Plane, or 0. The index maps none of the four pointers
  // that stand for two characters, so those come back 0 and go to the step.
  static char32_t TwoBytes(unsigned char lead, unsigned char trail) {
    const auto pointer = static_cast<std::uint32_t>(kLeadShares[lead] + kTrailShares[trail]);
    if (pointer >= std::size(tables::kBig5)) return 0;
    const bool plane2 = ((tables::kBig5Plane2[pointer / 32] >> (pointer % 32)) & 1u) != 0;
    return plane2 ? 0 : tables::kBig5[pointer];
  }

  static Decoded Step(const unsigned char* p, std::size_t available, bool last) {
    const unsigned char lead = p[0];
    if (lead < 0x81 || lead > 0xFE) return {kReplacementCharacter, 0, 1};
    if (available < 2) return {kReplacementCharacter, 0, last ? std::size_t{1} : 0};
    const unsigned char trail = p[1];
    const long pointer = PointerOf(lead, trail);
    if (const Pair* pair = PairOf(pointer)) return {pair->first, pair->second, 2};
    const char32_t mapped = CodePointOf(pointer);
    if (mapped != 0) return {mapped, 0, 2};
    return {kReplacementCharacter, 0, trail >= 0x80 ? std::size_t{2} : 1};  // keep an ASCII byte
  }

  static const Pair* PairOf(long pointer) {
    for (const Pair& pair : kPairs) {
      if (pair.pointer == pointer) return &pair;
    }
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<Decoder> MakeBig5Decoder() {
  return std::make_unique<Big5Decoder>();
}

}  // namespace svgfill::xmltree::charset
