// Sixteen bytes in an SSE2 register and the tests on them (every x86-64 processor has SSE2).
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "simd/byte_mask.h"

namespace svgfill::xmltree::scan::sse2 {

using Mask = BasicMask<1>;

class Block {
 public:
  static constexpr std::size_t kSize = 16;

  static Block Load(const unsigned char* p) {
    Block b;
    b.v_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return b;
  }
  // The lanes equal to `c`.
  [[nodiscard]] Mask eq(unsigned char c) const {
    return MaskOf(_mm_cmpeq_epi8(v_, _mm_set1_epi8(static_cast<char>(c))));
  }
  // The lanes equal to those of `other`.
  [[nodiscard]] Mask eq(const Block& other) const { return MaskOf(_mm_cmpeq_epi8(v_, other.v_)); }
  // The lanes below `c`, unsigned; `c` is not 0.
  [[nodiscard]] Mask below(unsigned char c) const {
    // x < c exactly when min(x, c - 1) == x.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(c - 1));
    return MaskOf(_mm_cmpeq_epi8(_mm_min_epu8(v_, limit), v_));
  }
  // The lanes from 0x80 up.
  [[nodiscard]] Mask high() const {
    return Mask(static_cast<std::uint64_t>(_mm_movemask_epi8(v_)));
  }
  // The lanes within [lo, hi], unsigned.
  [[nodiscard]] Mask within(unsigned char lo, unsigned char hi) const {
    // x - lo wraps above hi - lo for every x outside the range.
    const __m128i shifted = _mm_sub_epi8(v_, _mm_set1_epi8(static_cast<char>(lo)));
    const __m128i span = _mm_set1_epi8(static_cast<char>(hi - lo));
    return MaskOf(_mm_cmpeq_epi8(_mm_min_epu8(shifted, span), shifted));
  }
  // The block with 0x20 set in every lane: ASCII letters in lower case.
  [[nodiscard]] Block folded() const {
    Block b;
    b.v_ = _mm_or_si128(v_, _mm_set1_epi8(0x20));
    return b;
  }
  void store(unsigned char* p) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v_); }

 private:
  static Mask MaskOf(__m128i lanes) {
    return Mask(static_cast<std::uint64_t>(_mm_movemask_epi8(lanes)));
  }
  __m128i v_;
};

}  // namespace svgfill::xmltree::scan::sse2
