// The usual attribute value, read in one step: its closing quote among the sixteen bytes where
// it begins, nothing before the quote that a rule of the reader looks at, all of it ASCII.
#pragma once

#include <cstddef>

#include "byte_scan.h"
#include "text_store.h"

namespace svgfill::xmltree {

// With `p` just after the opening quote and the block's end at `end`: stores the value at `at`
// in the text store's open region ([u32 size][bytes]), takes it and its closing quote, counts
// its line feeds into `line`. False when the value needs the general reading; then nothing was
// taken or written.
template <unsigned char Quote>
[[nodiscard]] inline bool ReadShortValue(const unsigned char*& p, const unsigned char* end,
                                         TextStore& texts, std::size_t& at, long long& line) {
  if (end - p < 16) return false;
  const scan::Block block = scan::Block::Load(p);
  const scan::Mask stops = scan::ValueStops<Quote>{}(block);
  if (!stops.any() || p[stops.first()] != Quote) return false;
  const unsigned size = stops.first();
  texts.reserve(at, 4 + 16);
  unsigned char* out = texts.begin() + at;
  WriteU32(out, size);
  block.store(out + 4);
  const scan::Mask feeds = block.eq('\n');
  if (feeds.any()) line += feeds.before(size).count();
  p += size + 1;
  at += 4 + size;
  return true;
}

}  // namespace svgfill::xmltree
