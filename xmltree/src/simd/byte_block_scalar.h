// Sixteen bytes and the tests on them, one byte at a time: the block of processors without
// SSE2 or NEON, of the build that asks for it (SVGFILL_SIMD=scalar), and the plain form the
// tests compare the vector blocks with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/byte_mask.h"

namespace svgfill::xmltree::scan::scalar {

using Mask = BasicMask<1>;

class Block {
 public:
  static constexpr std::size_t kSize = 16;

  static Block Load(const unsigned char* p) {
    Block b;
    std::memcpy(b.v_, p, kSize);
    return b;
  }
  // The lanes equal to `c`.
  [[nodiscard]] Mask eq(unsigned char c) const {
    return test([c](unsigned char x) { return x == c; });
  }
  // The lanes equal to those of `other`.
  [[nodiscard]] Mask eq(const Block& other) const {
    std::uint64_t m = 0;
    for (unsigned i = 0; i < kSize; ++i) m |= std::uint64_t{v_[i] == other.v_[i]} << i;
    return Mask(m);
  }
  // The lanes below `c`, unsigned.
  [[nodiscard]] Mask below(unsigned char c) const {
    return test([c](unsigned char x) { return x < c; });
  }
  // The lanes from 0x80 up.
  [[nodiscard]] Mask high() const {
    return test([](unsigned char x) { return x >= 0x80; });
  }
  // The lanes within [lo, hi], unsigned.
  [[nodiscard]] Mask within(unsigned char lo, unsigned char hi) const {
    return test([lo, hi](unsigned char x) { return x >= lo && x <= hi; });
  }
  // The block with 0x20 set in every lane: ASCII letters in lower case.
  [[nodiscard]] Block folded() const {
    Block b;
    for (unsigned i = 0; i < kSize; ++i) b.v_[i] = static_cast<unsigned char>(v_[i] | 0x20);
    return b;
  }
  void store(unsigned char* p) const { std::memcpy(p, v_, kSize); }

 private:
  template <class Test>
  [[nodiscard]] Mask test(Test t) const {
    std::uint64_t m = 0;
    for (unsigned i = 0; i < kSize; ++i) m |= std::uint64_t{t(v_[i])} << i;
    return Mask(m);
  }
  unsigned char v_[kSize];
};

}  // namespace svgfill::xmltree::scan::scalar
