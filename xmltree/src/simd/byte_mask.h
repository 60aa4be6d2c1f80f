// Which of the lanes of a block of bytes a test holds for: a bit a lane, or four bits a lane
// where narrowing a compare gives four (NEON). The same for every kind of block: sixteen lanes,
// or thirty-two (AVX2).
#pragma once

#include <cstdint>

namespace svgfill::xmltree::scan {

template <unsigned LaneBits, unsigned Lanes = 16>
class BasicMask {
  static_assert(LaneBits * Lanes <= 64);

 public:
  static constexpr unsigned kLaneBits = LaneBits;
  static constexpr unsigned kLanes = Lanes;
  explicit constexpr BasicMask(std::uint64_t bits) : bits_(bits) {}

  [[nodiscard]] bool any() const { return bits_ != 0; }
  // The first lane set; only when any().
  [[nodiscard]] unsigned first() const {
    return static_cast<unsigned>(__builtin_ctzll(bits_)) / kLaneBits;
  }
  // Every lane before `lane` (0..kLanes) and none after.
  [[nodiscard]] static BasicMask Before(unsigned lane) {
    return BasicMask(~std::uint64_t{0}).before(lane);
  }
  [[nodiscard]] bool operator==(const BasicMask& other) const { return bits_ == other.bits_; }
  // The lanes before `lane` (0..kLanes).
  [[nodiscard]] BasicMask before(unsigned lane) const {
    const unsigned bits = lane * kLaneBits;
    return BasicMask(bits >= 64 ? bits_ : bits_ & ((std::uint64_t{1} << bits) - 1));
  }
  // The number of lanes set; cheap when few are.
  [[nodiscard]] unsigned count() const {
    unsigned n = 0;
    for (std::uint64_t b = bits_; b != 0; b &= b - 1) ++n;
    return n / kLaneBits;
  }
  // One bit a lane, whatever kLaneBits: for comparing masks of different kinds of block.
  [[nodiscard]] std::uint32_t lanes() const {
    std::uint32_t out = 0;
    for (unsigned lane = 0; lane < Lanes; ++lane) {
      if ((bits_ >> (lane * kLaneBits)) & 1) out |= 1u << lane;
    }
    return out;
  }
  BasicMask operator|(BasicMask other) const { return BasicMask(bits_ | other.bits_); }
  BasicMask operator&(BasicMask other) const { return BasicMask(bits_ & other.bits_); }
  BasicMask operator~() const { return BasicMask(~bits_ & kAll); }

 private:
  static constexpr std::uint64_t kAll =
      LaneBits * Lanes == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (LaneBits * Lanes)) - 1;
  std::uint64_t bits_;
};

}  // namespace svgfill::xmltree::scan
