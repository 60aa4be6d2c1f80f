#include "simd/text_runs.h"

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
alignas(32) constexpr unsigned char kZeros[32] = {};

// Thirty-two bytes a block while a whole block is left, then the last bytes sixteen at a time
// (a load never reaches further past the end than kScanSlack).
template <class Rules>
__attribute__((target("avx2"), flatten)) TextRun CopyBlocks32(const unsigned char* p,
                                                              std::size_t size,
                                                              unsigned char* out) {
  using Wide = avx2::Block;
  // What the blocks passed hold, lane by lane: the bytes the writer escapes, and every byte
  // (whose top bits are those beyond ASCII); made masks of once, at the end.
  Wide escapedLanes = Wide::Load(kZeros);
  Wide passed = escapedLanes;
  std::size_t taken = 0;
  std::size_t lines = 0;
  // A block with no stop in it, copied whole.
  auto pass = [&](const Wide& block) {
    block.store(out + taken);
    const avx2::Mask feeds = block.eq('\n');
    if (feeds.any()) lines += feeds.count();
    escapedLanes = escapedLanes | EscapedPassed::Lanes(block);
    passed = passed | block;
    taken += Wide::kSize;
  };
  // The block that holds the first stop, at `n`: the run ends there.
  auto end = [&](const Wide& block, unsigned n) {
    block.store(out + taken);
    const avx2::Mask feeds = block.eq('\n');
    TextRun run;
    run.taken = taken + n;
    run.lines = lines + (feeds.any() ? feeds.before(n).count() : 0);
    run.escaped = (escapedLanes.mask() | EscapedPassed{}(block).before(n)).any();
    run.wide = (passed.mask() | block.high().before(n)).any();
    return run;
  };
  // Two blocks a step, which is most of a long text.
  while (size - taken >= 2 * Wide::kSize) {
    const Wide a = Wide::Load(p + taken);
    const Wide b = Wide::Load(p + taken + Wide::kSize);
    const avx2::Mask stopsA = Rules{}(a);
    const avx2::Mask stopsB = Rules{}(b);
    if ((stopsA | stopsB).any()) {
      if (stopsA.any()) return end(a, stopsA.first());
      pass(a);
      return end(b, stopsB.first());
    }
    pass(a);
    pass(b);
  }
  if (size - taken >= Wide::kSize) {
    const Wide block = Wide::Load(p + taken);
    const avx2::Mask stops = Rules{}(block);
    if (stops.any()) return end(block, stops.first());
    pass(block);
  }
  const bool escaped = escapedLanes.mask().any();
  const bool wide = passed.mask().any();
  TextRun run;
  run.taken = taken;
  run.lines = lines;
  run.escaped = escaped;
  run.wide = wide;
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
