// The UTF-8 test of runs of text with many characters beyond ASCII, sixteen or thirty-two bytes
// at a time by the kernel of utf8_kernel.h. It only says whether a run is good; where it is not,
// the byte state machine of utf8_check.h finds the first fault and says what it is.
//
// A run is tested together with the sixteen bytes before it (the block before, or zeros at the
// start of a text), so that a character may cross from one block into the next.
//
// On x86-64 the kernel needs SSSE3, and takes thirty-two bytes at a time with AVX2, as the
// processor has them (cpu_features.h); on 64-bit Arm it runs on NEON. Elsewhere, and in the build
// without vector blocks, it runs a byte at a time, and the state machine is the faster test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "simd/utf8_check.h"

namespace svgfill::xmltree::utf8 {

// The state the byte state machine would be in after the sixteen bytes at `before`, which hold
// only whole characters, or the beginning of one at their end.
[[nodiscard]] inline std::uint8_t StateAfter(const unsigned char* before) {
  // The last character begins at most three bytes before the end.
  unsigned start = 16;
  for (unsigned back = 1; back <= 3; ++back) {
    const unsigned char b = before[16 - back];
    if ((b & 0xC0) != 0x80) {  // not a continuation byte
      start = 16 - back;
      break;
    }
  }
  if (start == 16 || before[start] < 0xC0) return kBetween;
  return Check(kBetween, before + start, 16 - start);
}

// Whether the first `size` (0..16) bytes at `block`, after the sixteen at `before`, are good:
// well-formed UTF-8 that goes on from `before`, without U+FFFE or U+FFFF. When `open`, the text
// may go on after them, so a character still open at their end is good; otherwise it is cut.
// `block` has sixteen readable bytes, whatever `size`.
[[nodiscard]] bool BlockIsGood(const unsigned char* before, const unsigned char* block,
                               unsigned size, bool open);

// The same for a run of `size` bytes at `run` of any length, block after block, with the sixteen
// bytes at `before` ahead of it; `run` has sixteen readable bytes after its end.
[[nodiscard]] bool RunIsGood(const unsigned char* before, const unsigned char* run,
                             std::size_t size, bool open);

// The ways of testing a run; Methods() lists those this processor has, the fastest last, which
// RunIsGood uses. RunIsGoodBy tests by the one given, for the tests that compare them.
enum class Method : unsigned char { States, Blocks16, Blocks32 };
[[nodiscard]] std::span<const Method> Methods();
[[nodiscard]] bool RunIsGoodBy(Method method, const unsigned char* before, const unsigned char* run,
                               std::size_t size, bool open);

// The same by the state machine alone: for processors without the table look-ups, and for the
// tests that compare the two.
[[nodiscard]] inline bool BlockIsGoodByStates(const unsigned char* before,
                                              const unsigned char* block, unsigned size,
                                              bool open) {
  const std::uint8_t state = Check(StateAfter(before), block, size);
  return !IsRefused(state) && (open || state == kBetween);
}
[[nodiscard]] inline bool RunIsGoodByStates(const unsigned char* before, const unsigned char* run,
                                            std::size_t size, bool open) {
  const std::uint8_t state = Check(StateAfter(before), run, size);
  return !IsRefused(state) && (open || state == kBetween);
}

}  // namespace svgfill::xmltree::utf8
