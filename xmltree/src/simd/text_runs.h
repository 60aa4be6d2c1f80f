// The bulk copy of a text's plain bytes: character data, an attribute value in either quotes,
// a CDATA section. The reader of texts copies every byte that no rule of its kind looks at with
// these, and takes the byte that stops them by its rules.
//
// Sixteen bytes a block everywhere; thirty-two where the processor has AVX2, chosen once at
// run time. Every method gives the same result (the tests compare them with a byte-at-a-time
// reference); the best one the processor has is the one the reader uses, after a first block
// read inline, which is all that most texts of a drawing need.
#pragma once

#include <cstddef>
#include <span>

#include "simd/byte_scan.h"

namespace svgfill::xmltree::scan {

// The texts, by the bytes their reader stops at (byte_scan.h's CharDataRules, ValueRules and
// CDataRules).
enum class TextRules : unsigned char { CharData, DoubleQuoted, SingleQuoted, CData };

// What a copy passed.
struct TextRun {
  std::size_t taken = 0;  // bytes copied: up to the first stop, or all of them
  std::size_t lines = 0;  // line feeds among them
  bool escaped = false;   // one of them is a byte the writer escapes (EscapedPassed)
  bool wide = false;      // one of them is beyond ASCII

  // This run followed by `next`, which began where this one ended.
  void append(const TextRun& next) {
    taken += next.taken;
    lines += next.lines;
    escaped |= next.escaped;
    wide |= next.wide;
  }
};

// The copy of one block (of at most `size` bytes), as the copies below begin: whole when it
// holds no stop, and the run goes on (taken == kBlock).
template <class Rules>
inline TextRun CopyFirstBlock(const unsigned char* p, std::size_t size, unsigned char* out) {
  const Block block = Block::Load(p);
  Mask stops = Rules{}(block);
  if (size < kBlock) stops = stops | ~Mask::Before(static_cast<unsigned>(size));
  block.store(out);
  const unsigned n = stops.any() ? stops.first() : 16;
  const Mask feeds = block.eq('\n');
  TextRun run;
  run.taken = n;
  run.lines = feeds.any() ? feeds.before(n).count() : 0;
  run.escaped = EscapedPassed{}(block).before(n).any();
  run.wide = block.high().before(n).any();
  return run;
}

// Copies [p, p + size) to `out` up to the first byte the rules stop at. `p` must have
// kScanSlack readable bytes after `size`, `out` room for `size` + kScanSlack.
using TextRunCopy = TextRun (*)(const unsigned char* p, std::size_t size, unsigned char* out);

enum class RunMethod : unsigned char { Blocks16, Blocks32 };

// The methods this processor can run, the best last.
[[nodiscard]] std::span<const RunMethod> RunMethods();
// The copy of texts of a kind by a method (one of RunMethods()).
[[nodiscard]] TextRunCopy TextRunCopyBy(RunMethod method, TextRules rules);
// The copy by the best method, as the reader uses it.
[[nodiscard]] TextRunCopy BestTextRunCopy(TextRules rules);

}  // namespace svgfill::xmltree::scan
