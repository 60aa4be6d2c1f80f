// Thirty-two bytes in an AVX2 register and the tests on them, as the sixteen-byte blocks have
// them (byte_block_sse2.h). Every function is built for AVX2 alone: they run only inside
// functions built for it (text_runs.cpp), which are called only where the processor has it.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "simd/byte_mask.h"

namespace svgfill::xmltree::scan::avx2 {

#define SVGFILL_AVX2_BLOCK __attribute__((target("avx2")))

using Mask = BasicMask<1, 32>;

class Block {
 public:
  static constexpr std::size_t kSize = 32;

  SVGFILL_AVX2_BLOCK static Block Load(const unsigned char* p) {
    return Block(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  SVGFILL_AVX2_BLOCK void store(unsigned char* p) const {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v_);
  }
  // The lanes equal to `c`.
  [[nodiscard]] SVGFILL_AVX2_BLOCK Mask eq(unsigned char c) const { return lanesEq(c).mask(); }
  // The lanes from 0x80 up.
  [[nodiscard]] SVGFILL_AVX2_BLOCK Mask high() const { return mask(); }

  // The tests as lanes of all ones where they hold, to be combined before one mask().
  [[nodiscard]] SVGFILL_AVX2_BLOCK Block lanesEq(unsigned char c) const {
    return Block(_mm256_cmpeq_epi8(v_, _mm256_set1_epi8(static_cast<char>(c))));
  }
  // The lanes below `c`, unsigned; `c` is not 0.
  [[nodiscard]] SVGFILL_AVX2_BLOCK Block lanesBelow(unsigned char c) const {
    // x < c exactly when min(x, c - 1) == x.
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(c - 1));
    return Block(_mm256_cmpeq_epi8(_mm256_min_epu8(v_, limit), v_));
  }
  [[nodiscard]] SVGFILL_AVX2_BLOCK Block lanesHigh() const {
    return Block(_mm256_cmpgt_epi8(_mm256_setzero_si256(), v_));
  }
  [[nodiscard]] SVGFILL_AVX2_BLOCK Block lanesWithin(unsigned char lo, unsigned char hi) const {
    // x - lo wraps above hi - lo for every x outside the range.
    const __m256i shifted = _mm256_sub_epi8(v_, _mm256_set1_epi8(static_cast<char>(lo)));
    const __m256i span = _mm256_set1_epi8(static_cast<char>(hi - lo));
    return Block(_mm256_cmpeq_epi8(_mm256_min_epu8(shifted, span), shifted));
  }
  // The block with 0x20 set in every lane: ASCII letters in lower case.
  [[nodiscard]] SVGFILL_AVX2_BLOCK Block folded() const {
    return Block(_mm256_or_si256(v_, _mm256_set1_epi8(0x20)));
  }
  SVGFILL_AVX2_BLOCK friend Block operator|(Block a, Block b) {
    return Block(_mm256_or_si256(a.v_, b.v_));
  }
  // The lanes of this block that `other` does not hold.
  [[nodiscard]] SVGFILL_AVX2_BLOCK Block andNot(Block other) const {
    return Block(_mm256_andnot_si256(other.v_, v_));
  }
  SVGFILL_AVX2_BLOCK friend Block operator&(Block a, Block b) {
    return Block(_mm256_and_si256(a.v_, b.v_));
  }
  // Whether a lane holds a bit that `bits` holds.
  [[nodiscard]] SVGFILL_AVX2_BLOCK bool anyOf(Block bits) const {
    return _mm256_testz_si256(v_, bits.v_) == 0;
  }
  // The lanes that hold no bit: all ones there.
  [[nodiscard]] SVGFILL_AVX2_BLOCK Block lanesZero() const {
    return Block(_mm256_cmpeq_epi8(v_, _mm256_setzero_si256()));
  }

  // Sixteen bytes in both halves of the block: a table for the look-ups below.
  SVGFILL_AVX2_BLOCK static Block Table(const unsigned char (&table)[16]) {
    return Block(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table))));
  }
  SVGFILL_AVX2_BLOCK static Block Splat(unsigned char c) {
    return Block(_mm256_set1_epi8(static_cast<char>(c)));
  }
  // Each lane's entry in `table` by the lane's high half.
  [[nodiscard]] SVGFILL_AVX2_BLOCK Block byHighHalf(Block table) const {
    const __m256i halves = _mm256_and_si256(_mm256_srli_epi16(v_, 4), _mm256_set1_epi8(0x0F));
    return Block(_mm256_shuffle_epi8(table.v_, halves));
  }
  // Each lane's entry in `table` by the lane's low half, and 0 in the lanes from 0x80 up.
  [[nodiscard]] SVGFILL_AVX2_BLOCK Block byLowHalf(Block table) const {
    return Block(_mm256_shuffle_epi8(table.v_, v_));
  }

  // The lanes that hold, of a block of lanes.
  [[nodiscard]] SVGFILL_AVX2_BLOCK Mask mask() const {
    return Mask(static_cast<std::uint32_t>(_mm256_movemask_epi8(v_)));
  }

 private:
  SVGFILL_AVX2_BLOCK explicit Block(__m256i v) : v_(v) {}
  __m256i v_;
};

#undef SVGFILL_AVX2_BLOCK

}  // namespace svgfill::xmltree::scan::avx2
