// The UTF-8 test of Keiser and Lemire (2021), written once over the lanes it runs on
// (utf8_lanes_x86.h, utf8_lanes_neon.h, utf8_lanes_scalar.h): for each byte, the high and low
// halves of the byte before it and its own high half are looked up in three small tables whose
// entries share a bit exactly where the pair is a fault; the lead bytes of longer sequences are
// checked two and three bytes on. U+FFFE and U+FFFF (EF BF BE, EF BF BF) are faults too.
//
// Included by utf8_blocks.cpp alone, whose functions built for each kind of lanes inline it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace svgfill::xmltree::utf8::kernel {

// The faults a pair of bytes (the byte before and this one) can show, one bit each; a pair is
// good when the three look-ups share no bit, except that TWO_CONTS must show exactly where
// the byte two or three back began a longer sequence.
inline constexpr unsigned char kTooShort = 1 << 0;      // a lead byte or ASCII, then a lead byte
inline constexpr unsigned char kTooLong = 1 << 1;       // ASCII, then a continuation byte
inline constexpr unsigned char kOverlong3 = 1 << 2;     // E0 then 80..9F
inline constexpr unsigned char kTooLarge = 1 << 3;      // F4 then 90..BF, or F5..FF
inline constexpr unsigned char kSurrogate = 1 << 4;     // ED then A0..BF
inline constexpr unsigned char kOverlong2 = 1 << 5;     // C0 or C1
inline constexpr unsigned char kTooLarge1000 = 1 << 6;  // F5..FF then 80..8F
inline constexpr unsigned char kOverlong4 = 1 << 6;     // F0 then 80..8F
inline constexpr unsigned char kTwoConts = 1 << 7;      // two continuation bytes
inline constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoConts;

// By the high half of the byte before.
alignas(16) inline constexpr unsigned char kByte1High[16] = {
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
alignas(16) inline constexpr unsigned char kByte1Low[16] = {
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
alignas(16) inline constexpr unsigned char kByte2High[16] = {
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

// The lanes that hold a fault, not zero, for the bytes of `input` after those of `previous`.
template <class V>
inline V Faults(const V& input, const V& previous) {
  const V prev1 = V::template Back<1>(input, previous);
  const V prev2 = V::template Back<2>(input, previous);
  const V prev3 = V::template Back<3>(input, previous);
  const V byte1High = V::Lookup(kByte1High, prev1.highHalves());
  const V byte1Low = V::Lookup(kByte1Low, prev1.lowHalves());
  const V byte2High = V::Lookup(kByte2High, input.highHalves());
  const V special = byte1High & byte1Low & byte2High;
  // Third and fourth bytes: 111_____ two back, or 1111____ three back.
  const V third = V::SubtractSaturated(prev2, V::Splat(0xE0 - 0x80));
  const V fourth = V::SubtractSaturated(prev3, V::Splat(0xF0 - 0x80));
  const V must23 = (third | fourth) & V::Splat(0x80);
  const V nonCharacter = V::Equal(prev2, V::Splat(0xEF)) & V::Equal(prev1, V::Splat(0xBF)) &
                         V::Equal(input | V::Splat(1), V::Splat(0xBF));
  return (must23 ^ special) | nonCharacter;
}

// Whether the whole blocks of V::kSize bytes at the start of the `size` bytes at `run`, after the
// sixteen at `before`, are good; `done` says how many bytes they were.
template <class V>
inline bool WholeBlocksAreGood(const unsigned char* before, const unsigned char* run,
                               std::size_t size, std::size_t& done) {
  V previous = V::Before(before);
  V faults = V::Splat(0);
  std::size_t i = 0;
  for (; i + V::kSize <= size; i += V::kSize) {
    const V input = V::Load(run + i);
    faults = faults | Faults(input, previous);
    previous = input;
  }
  done = i;
  return faults.nonZero() == 0;
}

// The same for all of the `size` bytes, in blocks of sixteen (V::kSize is 16): the last one
// reads past the run's end, into its slack, and only its first bytes count.
template <class V>
inline bool RunIsGood(const unsigned char* before, const unsigned char* run, std::size_t size) {
  static_assert(V::kSize == 16);
  std::size_t done = 0;
  if (!WholeBlocksAreGood<V>(before, run, size, done)) return false;
  if (done == size) return true;
  const unsigned char* last = done == 0 ? before : run + done - 16;
  const std::uint32_t faults = Faults(V::Load(run + done), V::Load(last)).nonZero();
  return (faults & ((1u << (size - done)) - 1)) == 0;
}

}  // namespace svgfill::xmltree::utf8::kernel
