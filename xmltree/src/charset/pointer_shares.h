// The pointer of a two-byte sequence in a multi-byte index, for the decoders' fast paths: the sum
// of a lead byte's share and a trail byte's share, each read from a table of 256 entries that is
// made at compile time from the byte ranges of the encoding. A byte outside its ranges has a
// share that makes every sum negative, beyond every index as an unsigned number, so that one
// comparison tells a mapped sequence from every other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace svgfill::xmltree::charset {

using PointerShares = std::array<std::int32_t, 256>;

// Bytes first..last, whose shares start at `share` and grow by `step` a byte.
struct ShareRange {
  unsigned first;
  unsigned last;
  std::int32_t share;
  std::int32_t step;
};

constexpr std::int32_t kOutsideShare = -(1 << 24);

constexpr PointerShares SharesOf(std::initializer_list<ShareRange> ranges) {
  PointerShares shares{};
  for (std::int32_t& share : shares) share = kOutsideShare;
  for (const ShareRange& range : ranges) {
    for (unsigned b = range.first; b <= range.last; ++b) {
      shares[b] = range.share + static_cast<std::int32_t>(b - range.first) * range.step;
    }
  }
  return shares;
}

// The index's entry for the two bytes, or 0 where either is outside its ranges or the pointer
// is beyond the index.
template <std::size_t kSize>
[[nodiscard]] inline char32_t IndexEntry(const PointerShares& lead, const PointerShares& trail,
                                         const std::uint16_t (&index)[kSize], unsigned char first,
                                         unsigned char second) {
  const auto pointer = static_cast<std::uint32_t>(lead[first] + trail[second]);
  return pointer < kSize ? index[pointer] : 0;
}

}  // namespace svgfill::xmltree::charset
