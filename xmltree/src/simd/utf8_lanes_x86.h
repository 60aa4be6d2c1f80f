// The lanes the UTF-8 kernel (utf8_kernel.h) works on, on x86-64: sixteen bytes with SSSE3's
// byte shuffle, and thirty-two with AVX2's. Their functions are built for those instructions
// alone; the kernel runs in functions built for the same (utf8_blocks.cpp), which are only
// called where the processor has them.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace svgfill::xmltree::utf8 {

#define SVGFILL_SSSE3 __attribute__((target("ssse3")))
#define SVGFILL_AVX2 __attribute__((target("avx2")))

struct Ssse3Lanes {
  static constexpr std::size_t kSize = 16;
  __m128i v;

  SVGFILL_SSSE3 static Ssse3Lanes Load(const unsigned char* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
  }
  // Lanes whose sixteen bytes before the first lane are the sixteen at `before`.
  SVGFILL_SSSE3 static Ssse3Lanes Before(const unsigned char* before) { return Load(before); }
  SVGFILL_SSSE3 static Ssse3Lanes Splat(unsigned char c) {
    return {_mm_set1_epi8(static_cast<char>(c))};
  }
  // Each lane's byte `N` (1..3) lanes back, from `previous` before the first.
  template <int N>
  SVGFILL_SSSE3 static Ssse3Lanes Back(Ssse3Lanes input, Ssse3Lanes previous) {
    return {_mm_alignr_epi8(input.v, previous.v, 16 - N)};
  }
  // The entry of the sixteen-byte `table` at each lane's value (0..15).
  SVGFILL_SSSE3 static Ssse3Lanes Lookup(const unsigned char* table, Ssse3Lanes index) {
    return {_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)), index.v)};
  }
  SVGFILL_SSSE3 Ssse3Lanes highHalves() const {
    return {_mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F))};
  }
  SVGFILL_SSSE3 Ssse3Lanes lowHalves() const { return {_mm_and_si128(v, _mm_set1_epi8(0x0F))}; }
  SVGFILL_SSSE3 static Ssse3Lanes SubtractSaturated(Ssse3Lanes a, Ssse3Lanes b) {
    return {_mm_subs_epu8(a.v, b.v)};
  }
  SVGFILL_SSSE3 static Ssse3Lanes Equal(Ssse3Lanes a, Ssse3Lanes b) {
    return {_mm_cmpeq_epi8(a.v, b.v)};
  }
  SVGFILL_SSSE3 friend Ssse3Lanes operator&(Ssse3Lanes a, Ssse3Lanes b) {
    return {_mm_and_si128(a.v, b.v)};
  }
  SVGFILL_SSSE3 friend Ssse3Lanes operator|(Ssse3Lanes a, Ssse3Lanes b) {
    return {_mm_or_si128(a.v, b.v)};
  }
  SVGFILL_SSSE3 friend Ssse3Lanes operator^(Ssse3Lanes a, Ssse3Lanes b) {
    return {_mm_xor_si128(a.v, b.v)};
  }
  // A bit for each lane that is not zero.
  SVGFILL_SSSE3 std::uint32_t nonZero() const {
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) &
           0xFFFF;
  }
};

struct Avx2Lanes {
  static constexpr std::size_t kSize = 32;
  __m256i v;

  SVGFILL_AVX2 static Avx2Lanes Load(const unsigned char* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
  }
  // Lanes whose sixteen bytes before the first lane are the sixteen at `before`.
  SVGFILL_AVX2 static Avx2Lanes Before(const unsigned char* before) {
    return {_mm256_inserti128_si256(_mm256_setzero_si256(),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(before)), 1)};
  }
  SVGFILL_AVX2 static Avx2Lanes Splat(unsigned char c) {
    return {_mm256_set1_epi8(static_cast<char>(c))};
  }
  // Each lane's byte `N` (1..3) lanes back, across the middle and from `previous`.
  template <int N>
  SVGFILL_AVX2 static Avx2Lanes Back(Avx2Lanes input, Avx2Lanes previous) {
    const __m256i across = _mm256_permute2x128_si256(previous.v, input.v, 0x21);
    return {_mm256_alignr_epi8(input.v, across, 16 - N)};
  }
  // The entry of the sixteen-byte `table` at each lane's value (0..15).
  SVGFILL_AVX2 static Avx2Lanes Lookup(const unsigned char* table, Avx2Lanes index) {
    const __m256i t =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
    return {_mm256_shuffle_epi8(t, index.v)};
  }
  SVGFILL_AVX2 Avx2Lanes highHalves() const {
    return {_mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F))};
  }
  SVGFILL_AVX2 Avx2Lanes lowHalves() const { return {_mm256_and_si256(v, _mm256_set1_epi8(0x0F))}; }
  SVGFILL_AVX2 static Avx2Lanes SubtractSaturated(Avx2Lanes a, Avx2Lanes b) {
    return {_mm256_subs_epu8(a.v, b.v)};
  }
  SVGFILL_AVX2 static Avx2Lanes Equal(Avx2Lanes a, Avx2Lanes b) {
    return {_mm256_cmpeq_epi8(a.v, b.v)};
  }
  SVGFILL_AVX2 friend Avx2Lanes operator&(Avx2Lanes a, Avx2Lanes b) {
    return {_mm256_and_si256(a.v, b.v)};
  }
  SVGFILL_AVX2 friend Avx2Lanes operator|(Avx2Lanes a, Avx2Lanes b) {
    return {_mm256_or_si256(a.v, b.v)};
  }
  SVGFILL_AVX2 friend Avx2Lanes operator^(Avx2Lanes a, Avx2Lanes b) {
    return {_mm256_xor_si256(a.v, b.v)};
  }
  // A bit for each lane that is not zero.
  SVGFILL_AVX2 std::uint32_t nonZero() const {
    return ~static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
  }
};

#undef SVGFILL_SSSE3
#undef SVGFILL_AVX2

}  // namespace svgfill::xmltree::utf8
