/*
 * Checks that a run of bytes is well-formed UTF-8 without U+FFFE and U+FFFF, sixteen or thirty-two
 * bytes at a time where the processor can, and otherwise by a state machine. Each byte is judged
 * together with the three before it, so callers pass the sixteen bytes that precede the run and a
 * sequence may straddle the border. The vector loops gather faults and look at them once at the
 * end. A sequence cut off by the end of the run shows no fault inside it, which is why EndIsGood
 * follows the block checks. RunIsGood takes the last, widest method that Methods() lists.
 */
#include "utf8_blocks.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SVGFILL_UTF8_SSSE3 1
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#define SVGFILL_UTF8_NEON 1
#endif

namespace svgfill::xmltree::utf8 {

namespace {

// The faults a pair of bytes (the byte before and this one) can show, one bit each; a pair is
// good when the three look-ups share no bit, except that TWO_CONTS must show exactly where
// the byte two or three back began a longer sequence.
constexpr unsigned char kTooShort = 1 << 0;      // a lead byte or ASCII, then a lead byte
constexpr unsigned char kTooLong = 1 << 1;       // ASCII, then a continuation byte
constexpr unsigned char kOverlong3 = 1 << 2;     // E0 then 80..9F
constexpr unsigned char kTooLarge = 1 << 3;      // F4 then 90..BF, or F5..FF
constexpr unsigned char kSurrogate = 1 << 4;     // ED then A0..BF
constexpr unsigned char kOverlong2 = 1 << 5;     // C0 or C1
// Shares its bit with kOverlong4: both concern a second byte of 80..8F, and the low half of the
// lead (5 to F here, 0 there) keeps their table entries apart.
constexpr unsigned char kTooLarge1000 = 1 << 6;  // F5..FF then 80..8F
constexpr unsigned char kOverlong4 = 1 << 6;     // F0 then 80..8F
constexpr unsigned char kTwoConts = 1 << 7;      // two continuation bytes
// The faults that do not depend on the low half of the byte before. Every entry of kByte1Low holds
// them, so that this look-up never hides them.
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoConts;

// By the high half of the byte before.
alignas(16) constexpr unsigned char kByte1High[16] = {
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTooShort | kOverlong2,
    kTooShort,
    kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
// By the low half of the byte before.
alignas(16) constexpr unsigned char kByte1Low[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,
    kCarry | kOverlong2,
    kCarry,
    kCarry,
    kCarry | kTooLarge,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000};
// By the high half of the byte itself.
alignas(16) constexpr unsigned char kByte2High[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort};

// Whether the sequence still open at the end of the `size` bytes of `block` (after `before`)
// is complete: the state machine over the last sixteen bytes of the two.
bool EndsBetweenCharacters(const unsigned char* before, const unsigned char* block, unsigned size) {
  // Joins the end of `before` to the short block: for a size of 3, bytes 3 to 15 of `before` and
  // then the 3 of `block`. `size` must not exceed 16.
  unsigned char last[16];
  std::memcpy(last, before + size, 16 - size);
  std::memcpy(last + 16 - size, block, size);
  return StateAfter(last) == kBetween;
}

#if defined(SVGFILL_UTF8_SSSE3)

// Returns one bit per byte of `block`, set where that byte shows a fault. It loads sixteen bytes
// from each pointer, however few of them the caller means to use.
__attribute__((target("ssse3"), always_inline)) inline std::uint32_t VectorFaults(
    const unsigned char* before, const unsigned char* block) {
  const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before));
  // Lane i holds the byte before input[i]; lane 0 gets the last byte of `before`. The next two
  // reach two and three bytes back in the same way.
  const __m128i prev1 = _mm_alignr_epi8(input, prev, 15);
  const __m128i prev2 = _mm_alignr_epi8(input, prev, 14);
  const __m128i prev3 = _mm_alignr_epi8(input, prev, 13);
  const __m128i low = _mm_set1_epi8(0x0F);
  // The shift works on 16-bit units and drags in bits of the neighbouring byte; the mask removes
  // them and leaves an index of 0 to 15.
  const __m128i byte1High =
      _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kByte1High)),
                       _mm_and_si128(_mm_srli_epi16(prev1, 4), low));
  const __m128i byte1Low = _mm_shuffle_epi8(
      _mm_load_si128(reinterpret_cast<const __m128i*>(kByte1Low)), _mm_and_si128(prev1, low));
  const __m128i byte2High =
      _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kByte2High)),
                       _mm_and_si128(_mm_srli_epi16(input, 4), low));
  // A fault stays only if all three tables name it. 41 A9 leaves kTooLong, ASCII before a
  // continuation byte; C3 A9 leaves nothing, since kTooShort is not in the entry for A_.
  const __m128i special = _mm_and_si128(_mm_and_si128(byte1High, byte1Low), byte2High);
  // Third and fourth bytes: 111_____ two back, or 1111____ three back.
  const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  // Subtraction that stops at zero leaves the top bit set only for bytes from F0 up: F0 - 70 = 80,
  // but EF - 70 = 7F. The line above does the same for E0.
  const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m128i must23 =
      _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  // The top bit is both kTwoConts and the mark of an expected third or fourth byte, so the two
  // must agree. In E2 82 AC, the pair 82 AC gives 80 and E2 two back gives 80, which cancel. A
  // missing or a surplus continuation byte leaves the bit set.
  const __m128i error = _mm_xor_si128(must23, special);
  // EF BF BE and EF BF BF: U+FFFE and U+FFFF.
  const __m128i nonCharacter =
      _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(prev2, _mm_set1_epi8(static_cast<char>(0xEF))),
                                  _mm_cmpeq_epi8(prev1, _mm_set1_epi8(static_cast<char>(0xBF)))),
                    _mm_cmpeq_epi8(_mm_or_si128(input, _mm_set1_epi8(1)),
                                   _mm_set1_epi8(static_cast<char>(0xBF))));
  // A set bit means a lane without fault. Inverting also sets the upper half of the int, which the
  // mask below cuts off.
  const int good = _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128()));
  return (static_cast<std::uint32_t>(~good) & 0xFFFF) |
         static_cast<std::uint32_t>(_mm_movemask_epi8(nonCharacter));
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

#elif defined(SVGFILL_UTF8_NEON)

// The same test as the SSSE3 one, with the same bit order in its result. The shift works on single
// bytes here, so the high halves need no mask.
inline std::uint32_t VectorFaults(const unsigned char* before, const unsigned char* block) {
  const uint8x16_t input = vld1q_u8(block);
  const uint8x16_t prev = vld1q_u8(before);
  const uint8x16_t prev1 = vextq_u8(prev, input, 15);
  const uint8x16_t prev2 = vextq_u8(prev, input, 14);
  const uint8x16_t prev3 = vextq_u8(prev, input, 13);
  const uint8x16_t low = vdupq_n_u8(0x0F);
  const uint8x16_t byte1High = vqtbl1q_u8(vld1q_u8(kByte1High), vshrq_n_u8(prev1, 4));
  const uint8x16_t byte1Low = vqtbl1q_u8(vld1q_u8(kByte1Low), vandq_u8(prev1, low));
  const uint8x16_t byte2High = vqtbl1q_u8(vld1q_u8(kByte2High), vshrq_n_u8(input, 4));
  const uint8x16_t special = vandq_u8(vandq_u8(byte1High, byte1Low), byte2High);
  const uint8x16_t third = vqsubq_u8(prev2, vdupq_n_u8(0xE0 - 0x80));
  const uint8x16_t fourth = vqsubq_u8(prev3, vdupq_n_u8(0xF0 - 0x80));
  const uint8x16_t must23 = vandq_u8(vorrq_u8(third, fourth), vdupq_n_u8(0x80));
  const uint8x16_t error = veorq_u8(must23, special);
  const uint8x16_t nonCharacter =
      vandq_u8(vandq_u8(vceqq_u8(prev2, vdupq_n_u8(0xEF)), vceqq_u8(prev1, vdupq_n_u8(0xBF))),
               vceqq_u8(vorrq_u8(input, vdupq_n_u8(1)), vdupq_n_u8(0xBF)));
  const uint8x16_t bad = vorrq_u8(vtstq_u8(error, error), nonCharacter);
  // One bit a lane.
  alignas(16) static constexpr unsigned char kBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                          1, 2, 4, 8, 16, 32, 64, 128};
  // Each lane of a half keeps a different bit, so adding the lanes across equals joining them with
  // OR, and the sum is at most 255.
  const uint8x16_t bits = vandq_u8(bad, vld1q_u8(kBits));
  const std::uint32_t lowHalf = vaddv_u8(vget_low_u8(bits));
  const std::uint32_t highHalf = vaddv_u8(vget_high_u8(bits));
  return lowHalf | (highHalf << 8);
}

#endif

#if defined(SVGFILL_UTF8_SSSE3)

// The 32-byte shuffle looks up within each half of the register, so both halves need the table.
// The aligned load requires `t` on a 16-byte boundary, as the tables are.
__attribute__((target("avx2"), always_inline)) inline __m256i Table32(const unsigned char* t) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
}

// Thirty-two bytes at a time: the same look-ups in both halves of the register, each byte with
// the three before it taken across the middle and from the block before.
__attribute__((target("avx2"), always_inline)) inline __m256i Faults32(__m256i input,
                                                                       __m256i before) {
  // Builds the sixteen bytes that precede each half: the upper half of `before`, then the lower
  // half of `input`. The byte-wise align below works within halves too, and without this step byte
  // 16 would not see byte 15.
  const __m256i across = _mm256_permute2x128_si256(before, input, 0x21);
  const __m256i prev1 = _mm256_alignr_epi8(input, across, 15);
  const __m256i prev2 = _mm256_alignr_epi8(input, across, 14);
  const __m256i prev3 = _mm256_alignr_epi8(input, across, 13);
  const __m256i low = _mm256_set1_epi8(0x0F);
  const __m256i byte1High =
      _mm256_shuffle_epi8(Table32(kByte1High), _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low));
  const __m256i byte1Low = _mm256_shuffle_epi8(Table32(kByte1Low), _mm256_and_si256(prev1, low));
  const __m256i byte2High =
      _mm256_shuffle_epi8(Table32(kByte2High), _mm256_and_si256(_mm256_srli_epi16(input, 4), low));
  const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
  const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i must23 =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  const __m256i nonCharacter = _mm256_and_si256(
      _mm256_and_si256(_mm256_cmpeq_epi8(prev2, _mm256_set1_epi8(static_cast<char>(0xEF))),
                       _mm256_cmpeq_epi8(prev1, _mm256_set1_epi8(static_cast<char>(0xBF)))),
      _mm256_cmpeq_epi8(_mm256_or_si256(input, _mm256_set1_epi8(1)),
                        _mm256_set1_epi8(static_cast<char>(0xBF))));
  // Returns a vector, not a bit mask: any byte that is not zero is a fault.
  return _mm256_or_si256(_mm256_xor_si256(must23, special), nonCharacter);
}

// The whole blocks of thirty-two bytes; `done` says how many bytes they were.
__attribute__((target("avx2"))) bool Blocks32AreGood(const unsigned char* before,
                                                     const unsigned char* run, std::size_t size,
                                                     std::size_t& done) {
  // Only the upper half of the previous block is ever looked at, so the sixteen bytes before the
  // run go there and the lower half may be zero.
  __m256i previous = _mm256_inserti128_si256(
      _mm256_setzero_si256(), _mm_loadu_si128(reinterpret_cast<const __m128i*>(before)), 1);
  __m256i faults = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run + i));
    faults = _mm256_or_si256(faults, Faults32(input, previous));
    previous = input;
  }
  // For a run below 32 bytes this is 0 and the result is true, so the caller must check the
  // remaining bytes itself.
  done = i;
  return _mm256_testz_si256(faults, faults) != 0;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

#if defined(SVGFILL_UTF8_SSSE3) || defined(SVGFILL_UTF8_NEON)
#if defined(SVGFILL_UTF8_SSSE3)
__attribute__((target("ssse3")))
#endif
bool Blocks16AreGood(const unsigned char* before, const unsigned char* run, std::size_t size) {
  // Joins the faults of all blocks without leaving early; an empty run has none.
  std::uint32_t faults = 0;
  const unsigned char* prev = before;
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    faults |= VectorFaults(prev, run + i);
    prev = run + i;
  }
  // The last block is loaded whole, so up to fifteen bytes past the run must be readable. Their
  // faults are masked off: with 5 bytes left the mask is 31, the lowest five bits.
  if (i < size) faults |= VectorFaults(prev, run + i) & ((1u << (size - i)) - 1);
  return faults == 0;
}
#endif

// Whether the run ends between characters, where it must.
bool EndIsGood(const unsigned char* before, const unsigned char* run, std::size_t size, bool open) {
  // An open run may stop inside a character; the rest is judged when the next run is checked with
  // these bytes before it.
  if (open) return true;
  // A sequence has at most four bytes, so the last sixteen hold all of one still open. A shorter
  // run borrows from `before`.
  if (size >= 16) return StateAfter(run + size - 16) == kBetween;
  return EndsBetweenCharacters(before, run, static_cast<unsigned>(size));
}

}  // namespace

// The order matters: the widest method comes last, where RunIsGood picks it up. States is in the
// list on every platform, so it is never empty.
std::span<const Method> Methods() {
  static const std::vector<Method> methods = [] {
    std::vector<Method> m{Method::States};
#if defined(SVGFILL_UTF8_SSSE3)
    if (HasSsse3()) m.push_back(Method::Blocks16);
    // Needs both features, since the bytes left over after the last block of 32 go through the
    // SSSE3 check.
    if (HasSsse3() && HasAvx2()) m.push_back(Method::Blocks32);
#elif defined(SVGFILL_UTF8_NEON)
    m.push_back(Method::Blocks16);
#endif
    return m;
  }();
  return methods;
}

// Does not ask the processor itself, so `method` should come from Methods(). A vector method that
// the build lacks ends in the state machine. `before` must point to sixteen readable bytes.
bool RunIsGoodBy(Method method, const unsigned char* before, const unsigned char* run,
                 std::size_t size, bool open) {
  switch (method) {
    case Method::States:
      break;
    case Method::Blocks32:
#if defined(SVGFILL_UTF8_SSSE3)
    {
      std::size_t done = 0;
      if (!Blocks32AreGood(before, run, size, done)) return false;
      if (done == size) return EndIsGood(before, run, size, open);
      // The sixteen bytes before the remainder. For a run of 50, `done` is 32, `last` is run + 16,
      // and the remaining 18 bytes are one full block and two bytes under the mask.
      const unsigned char* last = done == 0 ? before : run + done - 16;
      return Blocks16AreGood(last, run + done, size - done) && EndIsGood(before, run, size, open);
    }
#endif
      [[fallthrough]];
    case Method::Blocks16:
#if defined(SVGFILL_UTF8_SSSE3) || defined(SVGFILL_UTF8_NEON)
      return Blocks16AreGood(before, run, size) && EndIsGood(before, run, size, open);
#endif
      break;
  }
  // Reached for Method::States, and for the vector methods in a build that has neither instruction
  // set.
  return RunIsGoodByStates(before, run, size, open);
}

bool RunIsGood(const unsigned char* before, const unsigned char* run, std::size_t size, bool open) {
  // Chosen at the first call and kept, so later calls do not look at the list again.
  static const Method best = Methods().back();
  return RunIsGoodBy(best, before, run, size, open);
}

bool BlockIsGood(const unsigned char* before, const unsigned char* block, unsigned size,
                 bool open) {
  return RunIsGood(before, block, size, open);
}

}  // namespace svgfill::xmltree::utf8
