// Scanning runs of bytes sixteen at a time, over the block of bytes this build uses: SSE2 on
// x86-64, NEON on 64-bit Arm, one byte at a time elsewhere or where the build asks for it
// (SVGFILL_SIMD_SCALAR, from the CMake setting SVGFILL_SIMD=scalar). The readers of text, names
// and white space, and the writer's escaping, find the next byte that needs a rule with these,
// and copy or skip everything before it in bulk.
//
// Every function may read up to 15 bytes past the end of the run it is given: callers keep that
// many readable bytes of slack after every buffer and text they scan (kScanSlack).
#pragma once

#include <cstddef>
#include <cstdint>

#if !defined(SVGFILL_SIMD_SCALAR) && defined(__SSE2__)
#include "simd/byte_block_sse2.h"
#elif !defined(SVGFILL_SIMD_SCALAR) && defined(__ARM_NEON)
#include "simd/byte_block_neon.h"
#else
#include "simd/byte_block_scalar.h"
#endif

namespace svgfill::xmltree::scan {

#if !defined(SVGFILL_SIMD_SCALAR) && defined(__SSE2__)
namespace simd = sse2;
#elif !defined(SVGFILL_SIMD_SCALAR) && defined(__ARM_NEON)
namespace simd = neon;
#else
namespace simd = scalar;
#endif
using Block = simd::Block;
using Mask = simd::Mask;

inline constexpr std::size_t kBlock = 16;
static_assert(Block::kSize == kBlock);
// Readable bytes that must follow the end of every run handed to these functions.
inline constexpr std::size_t kScanSlack = 16;

// Where a scan stopped, and the line feeds it passed.
struct Stop {
  std::size_t at;     // index of the first byte that needs its rule, or the run's size
  std::size_t lines;  // line feeds before `at`
};

// Copies the bytes of [p, p + size) to `out` up to the first byte for which `stops` holds,
// counting the line feeds on the way. `out` must have room for `size` bytes plus kScanSlack.
template <class Stops>
[[nodiscard]] inline Stop CopyUntil(const unsigned char* p, std::size_t size, unsigned char* out,
                                    Stops stops) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < size; i += kBlock) {
    const Block b = Block::Load(p + i);
    const std::size_t left = size - i;
    Mask hits = stops(b);
    Mask feeds = b.eq('\n');
    if (left < kBlock) {
      hits = hits | ~Mask(~std::uint64_t{0}).before(static_cast<unsigned>(left));
    }
    b.store(out + i);
    if (hits.any()) {
      const unsigned at = hits.first();
      return {i + at, lines + feeds.before(at).count()};
    }
    lines += feeds.count();
  }
  return {size, lines};
}

// CopyUntil without counting line feeds, two blocks a step: for the writer. Returns where it
// stopped.
template <class Stops>
[[nodiscard]] inline std::size_t CopyBefore(const unsigned char* p, std::size_t size,
                                            unsigned char* out, Stops stops) {
  std::size_t i = 0;
  for (; i + 2 * kBlock <= size; i += 2 * kBlock) {
    const Block a = Block::Load(p + i);
    const Block b = Block::Load(p + i + kBlock);
    const Mask hitsA = stops(a);
    const Mask hitsB = stops(b);
    a.store(out + i);
    b.store(out + i + kBlock);
    if ((hitsA | hitsB).any()) return hitsA.any() ? i + hitsA.first() : i + kBlock + hitsB.first();
  }
  for (; i < size; i += kBlock) {
    const Block b = Block::Load(p + i);
    const std::size_t left = size - i;
    Mask hits = stops(b);
    if (left < kBlock) hits = hits | ~Mask::Before(static_cast<unsigned>(left));
    b.store(out + i);
    if (hits.any()) return i + hits.first();
  }
  return size;
}

// Skips the bytes of [p, p + size) up to the first for which `stops` holds, counting line feeds.
template <class Stops>
[[nodiscard]] inline Stop SkipUntil(const unsigned char* p, std::size_t size, Stops stops) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < size; i += kBlock) {
    const Block b = Block::Load(p + i);
    const std::size_t left = size - i;
    Mask hits = stops(b);
    if (left < kBlock) {
      hits = hits | ~Mask(~std::uint64_t{0}).before(static_cast<unsigned>(left));
    }
    const Mask feeds = b.eq('\n');
    if (hits.any()) {
      const unsigned at = hits.first();
      return {i + at, lines + feeds.before(at).count()};
    }
    lines += feeds.count();
  }
  return {size, lines};
}

// The tests the reader and writer scan with: each combines the lanes of its byte tests and takes
// one mask of them, on a block of any kind (sixteen lanes, or thirty-two in AVX2's).
//
// The control characters other than tab and line feed (a carriage return among them).
template <class B>
inline B ControlLanes(const B& b) {
  return b.lanesBelow(0x20).andNot(b.lanesEq('\t') | b.lanesEq('\n'));
}
struct WhiteSpaceEnds {  // any byte but space, tab, line feed and carriage return
  template <class B>
  auto operator()(const B& b) const {
    return ~(b.lanesEq(' ') | b.lanesEq('\n') | b.lanesEq('\t') | b.lanesEq('\r')).mask();
  }
};
struct NameEnds {  // any byte that cannot stand in a name: not a letter, digit, _ : . - or >= 0x80
  template <class B>
  auto operator()(const B& b) const {
    const B letter = b.folded().lanesWithin('a', 'z');
    const B digit = b.lanesWithin('0', '9');
    // '-' and '.' are 0x2D and 0x2E; ':' is 0x3A.
    const B punct = b.lanesWithin('-', '.') | b.lanesEq(':') | b.lanesEq('_');
    return ~(letter | digit | punct | b.lanesHigh()).mask();
  }
};
// The bytes of a text that need a rule of the reader. An attribute value: its quote, "<", "&",
// control characters other than tab and line feed (a carriage return among them), and bytes
// beyond ASCII, whose encoding the value's quick reading leaves to the general one.
template <unsigned char Quote>
struct ValueStops {
  template <class B>
  auto operator()(const B& b) const {
    return (b.lanesEq(Quote) | b.lanesEq('<') | b.lanesEq('&') | ControlLanes(b) | b.lanesHigh())
        .mask();
  }
};
// The same three, less the bytes beyond ASCII: for the reader of a text that checks those as it
// copies them.
struct CharDataRules {
  template <class B>
  auto operator()(const B& b) const {
    return (b.lanesEq('<') | b.lanesEq('&') | b.lanesEq(']') | ControlLanes(b)).mask();
  }
};
template <unsigned char Quote>
struct ValueRules {
  template <class B>
  auto operator()(const B& b) const {
    return (b.lanesEq(Quote) | b.lanesEq('<') | b.lanesEq('&') | ControlLanes(b)).mask();
  }
};
struct CDataRules {
  template <class B>
  auto operator()(const B& b) const {
    return (b.lanesEq(']') | ControlLanes(b)).mask();
  }
};

// The characters the writer escapes that no reader of a text stops at: quotes and ">" (it
// stops at "<" and "&", and a value at its own quote). What a text reader copies holds none of
// the five when it holds none of these.
struct EscapedPassed {
  template <class B>
  static B Lanes(const B& b) {
    return b.lanesEq('\'') | b.lanesEq('"') | b.lanesEq('>');
  }
  template <class B>
  auto operator()(const B& b) const {
    return Lanes(b).mask();
  }
};
// The five characters the writer escapes.
struct EscapedCharacters {
  template <class B>
  auto operator()(const B& b) const {
    return (b.lanesEq('&') | b.lanesEq('<') | b.lanesEq('>') | b.lanesEq('"') | b.lanesEq('\''))
        .mask();
  }
};
// The bytes that matter in a directive outside quotes: the quotes, "<" and ">".
struct DirectiveStops {
  template <class B>
  auto operator()(const B& b) const {
    return (b.lanesEq('"') | b.lanesEq('\'') | b.lanesEq('<') | b.lanesEq('>')).mask();
  }
};
// One byte value, for markup whose content runs to a fixed byte ("-" of "-->", "?" of "?>").
template <unsigned char C>
struct ByteIs {
  template <class B>
  auto operator()(const B& b) const {
    return b.eq(C);
  }
};

}  // namespace svgfill::xmltree::scan
