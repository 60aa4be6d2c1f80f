#include "simd/text_runs.h"

#include <cstdint>
#include <initializer_list>

#include "simd/cpu_features.h"

// The AVX2 kernel calls the rules, written for any block, which are built for the base
// instructions: only inlined into it (flatten) do they run as AVX2 code. A build that inlines
// nothing (-O0) would call them across the ABI with AVX registers, so it goes without.
#if defined(__x86_64__) && !defined(SVGFILL_SIMD_SCALAR) && !defined(__NO_INLINE__)
#include "simd/byte_block_avx2.h"
#define SVGFILL_TEXT_RUNS_AVX2 1
#endif

namespace svgfill::xmltree::scan {

namespace {

// Sixteen bytes a block, two a step while neither holds a stop, which is most of a long text.
template <class Rules>
inline TextRun CopyBy16(const unsigned char* p, std::size_t size, unsigned char* out) {
  TextRun run;
  for (;;) {
    const TextRun block = CopyFirstBlock<Rules>(p + run.taken, size - run.taken, out + run.taken);
    run.append(block);
    if (block.taken < kBlock) return run;
    Mask escaped(0);
    Mask wide(0);
    std::size_t taken = run.taken;
    while (size - taken >= 2 * kBlock) {
      const Block a = Block::Load(p + taken);
      const Block b = Block::Load(p + taken + kBlock);
      if ((Rules{}(a) | Rules{}(b)).any()) break;
      a.store(out + taken);
      b.store(out + taken + kBlock);
      escaped = escaped | EscapedPassed{}(a) | EscapedPassed{}(b);
      const Mask feedsA = a.eq('\n');
      const Mask feedsB = b.eq('\n');
      if ((feedsA | feedsB).any()) run.lines += feedsA.count() + feedsB.count();
      wide = wide | a.high() | b.high();
      taken += 2 * kBlock;
    }
    run.taken = taken;
    run.escaped |= escaped.any();
    run.wide |= wide.any();
  }
}

template <class Rules>
TextRun CopyBlocks16(const unsigned char* p, std::size_t size, unsigned char* out) {
  return CopyBy16<Rules>(p, size, out);
}

#if defined(SVGFILL_TEXT_RUNS_AVX2)
// The bytes a text copy looks at, in classes told by each byte's two halves: the class bits of a
// byte are those its high half's entry and its low half's entry share, and no byte from 0x80 up
// has any. Each class is made of rectangles (high halves by low halves) of a bit each: the stops
// of the rules (bits 0x01 to 0x10), the bytes the writer escapes that no rule stops at (0x20,
// 0x40), the line feed (0x80). tests/xmltree/text_runs_test.cpp checks every byte.
struct ByteClasses {
  unsigned char high[16] = {};
  unsigned char low[16] = {};
};

inline constexpr unsigned char kStopBits = 0x1F;
inline constexpr unsigned char kEscapedBits = 0x60;
inline constexpr unsigned char kFeedBit = 0x80;

struct Rectangle {
  unsigned char bit;
  std::uint16_t highs;  // a bit for each high half
  std::uint16_t lows;   // a bit for each low half
};

constexpr std::uint16_t Halves(std::initializer_list<unsigned> halves) {
  std::uint16_t set = 0;
  for (const unsigned h : halves) set = static_cast<std::uint16_t>(set | 1u << h);
  return set;
}
constexpr std::uint16_t kAllHalves = 0xFFFF;

constexpr ByteClasses MakeClasses(std::initializer_list<Rectangle> stops) {
  ByteClasses classes;
  auto add = [&](const Rectangle& r) {
    for (unsigned h = 0; h < 16; ++h) {
      if ((r.highs >> h) & 1) classes.high[h] = static_cast<unsigned char>(classes.high[h] | r.bit);
      if ((r.lows >> h) & 1) classes.low[h] = static_cast<unsigned char>(classes.low[h] | r.bit);
    }
  };
  // The control characters but tab and line feed: 0x10..0x1F, and 0x00..0x0F but 0x09, 0x0A.
  add({0x01, Halves({1}), kAllHalves});
  add({0x02, Halves({0}), static_cast<std::uint16_t>(kAllHalves & ~Halves({0x9, 0xA}))});
  unsigned char bit = 0x04;
  for (const Rectangle& r : stops) {
    add({bit, r.highs, r.lows});
    bit = static_cast<unsigned char>(bit << 1);
  }
  add({0x20, Halves({2}), Halves({0x2, 0x7})});  // '"' and '\''
  add({0x40, Halves({3}), Halves({0xE})});       // '>'
  add({kFeedBit, Halves({0}), Halves({0xA})});
  return classes;
}

// The stops of each rules but the control characters (byte_scan.h), as rectangles; rules
// without tables here cannot be copied this way.
template <class Rules>
constexpr ByteClasses kClasses = [] {
  static_assert(sizeof(Rules) == 0, "these rules have no byte classes");
  return ByteClasses{};
}();
template <>
constexpr ByteClasses kClasses<CharDataRules> = MakeClasses({
    {0, Halves({3}), Halves({0xC})},  // '<'
    {0, Halves({2}), Halves({0x6})},  // '&'
    {0, Halves({5}), Halves({0xD})},  // ']'
});
template <>
constexpr ByteClasses kClasses<ValueRules<'"'>> = MakeClasses({
    {0, Halves({2}), Halves({0x2, 0x6})},  // '"' and '&'
    {0, Halves({3}), Halves({0xC})},       // '<'
});
template <>
constexpr ByteClasses kClasses<ValueRules<'\''>> = MakeClasses({
    {0, Halves({2}), Halves({0x6, 0x7})},  // '&' and '\''
    {0, Halves({3}), Halves({0xC})},       // '<'
});
template <>
constexpr ByteClasses kClasses<CDataRules> = MakeClasses({
    {0, Halves({5}), Halves({0xD})},  // ']'
});

// Thirty-two bytes a block while a whole block is left, then the last bytes sixteen at a time
// (a load never reaches further past the end than kScanSlack). Each block's classes are two
// look-ups, so a block with no stop costs a test of them, a store and two ORs.
template <class Rules>
__attribute__((target("avx2"), flatten)) TextRun CopyBlocks32(const unsigned char* p,
                                                              std::size_t size,
                                                              unsigned char* out) {
  using Wide = avx2::Block;
  const Wide high = Wide::Table(kClasses<Rules>.high);
  const Wide low = Wide::Table(kClasses<Rules>.low);
  const Wide stopBits = Wide::Splat(kStopBits);
  const Wide feedBit = Wide::Splat(kFeedBit);
  auto classesOf = [&](const Wide& block) { return block.byHighHalf(high) & block.byLowHalf(low); };
  // What the blocks passed hold, lane by lane: their classes, and every byte (whose top bits
  // are those beyond ASCII); made masks of once, at the end.
  Wide seen = Wide::Splat(0);
  Wide passed = seen;
  std::size_t taken = 0;
  std::size_t lines = 0;
  // A block with no stop in it, copied whole.
  auto pass = [&](const Wide& block, const Wide& classes) {
    block.store(out + taken);
    if (classes.anyOf(feedBit)) lines += block.eq('\n').count();
    seen = seen | classes;
    passed = passed | block;
    taken += Wide::kSize;
  };
  // The block that holds the first stop: the run ends there.
  auto end = [&](const Wide& block, const Wide& classes) {
    block.store(out + taken);
    const unsigned n = (~(classes & stopBits).lanesZero().mask()).first();
    const avx2::Mask feeds = block.eq('\n');
    TextRun run;
    run.taken = taken + n;
    run.lines = lines + (feeds.any() ? feeds.before(n).count() : 0);
    const Wide escapedBits = Wide::Splat(kEscapedBits);
    run.escaped =
        seen.anyOf(escapedBits) || (~(classes & escapedBits).lanesZero().mask()).before(n).any();
    run.wide = (passed.mask() | block.high().before(n)).any();
    return run;
  };
  // Two blocks a step, which is most of a long text.
  while (size - taken >= 2 * Wide::kSize) {
    const Wide a = Wide::Load(p + taken);
    const Wide b = Wide::Load(p + taken + Wide::kSize);
    const Wide classesA = classesOf(a);
    const Wide classesB = classesOf(b);
    if ((classesA | classesB).anyOf(stopBits)) {
      if (classesA.anyOf(stopBits)) return end(a, classesA);
      pass(a, classesA);
      return end(b, classesB);
    }
    pass(a, classesA);
    pass(b, classesB);
  }
  if (size - taken >= Wide::kSize) {
    const Wide block = Wide::Load(p + taken);
    const Wide classes = classesOf(block);
    if (classes.anyOf(stopBits)) return end(block, classes);
    pass(block, classes);
  }
  TextRun run;
  run.taken = taken;
  run.lines = lines;
  run.escaped = seen.anyOf(Wide::Splat(kEscapedBits));
  run.wide = passed.mask().any();
  run.append(CopyBy16<Rules>(p + taken, size - taken, out + taken));
  return run;
}
#endif

template <template <class> class Copy>
TextRunCopy ForRules(TextRules rules) {
  switch (rules) {
    case TextRules::CharData:
      return &Copy<CharDataRules>::Run;
    case TextRules::DoubleQuoted:
      return &Copy<ValueRules<'"'>>::Run;
    case TextRules::SingleQuoted:
      return &Copy<ValueRules<'\''>>::Run;
    case TextRules::CData:
      break;
  }
  return &Copy<CDataRules>::Run;
}

template <class Rules>
struct By16 {
  static TextRun Run(const unsigned char* p, std::size_t size, unsigned char* out) {
    return CopyBlocks16<Rules>(p, size, out);
  }
};
#if defined(SVGFILL_TEXT_RUNS_AVX2)
template <class Rules>
struct By32 {
  static TextRun Run(const unsigned char* p, std::size_t size, unsigned char* out) {
    return CopyBlocks32<Rules>(p, size, out);
  }
};
#endif

}  // namespace

std::span<const RunMethod> RunMethods() {
  // Made on first use without allocating: the reader asks in the middle of a document.
  static constexpr RunMethod kAll[] = {RunMethod::Blocks16, RunMethod::Blocks32};
#if defined(SVGFILL_TEXT_RUNS_AVX2)
  static const std::size_t count = Cpu().avx2 ? 2 : 1;
#else
  constexpr std::size_t count = 1;
#endif
  return {kAll, count};
}

TextRunCopy TextRunCopyBy(RunMethod method, TextRules rules) {
#if defined(SVGFILL_TEXT_RUNS_AVX2)
  if (method == RunMethod::Blocks32) return ForRules<By32>(rules);
#endif
  (void)method;
  return ForRules<By16>(rules);
}

TextRunCopy BestTextRunCopy(TextRules rules) {
  return TextRunCopyBy(RunMethods().back(), rules);
}

}  // namespace svgfill::xmltree::scan
