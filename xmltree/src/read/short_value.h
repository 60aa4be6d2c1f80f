// The usual attribute value, read in one step: its closing quote among the sixteen bytes where
// it begins, nothing before the quote that a rule of the reader looks at, all of it ASCII. The
// one fast path of values, for the attributes read name by name and for the expected ones.
#pragma once

#include <cstddef>

#include "read/byte_cursor.h"
#include "simd/byte_scan.h"
#include "tree/text_store.h"

namespace svgfill::xmltree {

// With the cursor just after the opening quote, and the sixteen bytes after it in the block:
// stores the value at `at` in the text store's open region ([u32 size][bytes]) and takes it
// and its closing quote. False when the value needs the general reading; then nothing was taken
// or written.
template <unsigned char Quote>
[[nodiscard]] __attribute__((always_inline)) inline bool ReadShortValueInBlock(ByteCursor& cursor,
                                                                               TextStore& texts,
                                                                               std::size_t& at) {
  const unsigned char* p = cursor.here();
  const scan::Block block = scan::Block::Load(p);
  const scan::Mask stops = scan::ValueStops<Quote>{}(block);
  if (!stops.any() || p[stops.first()] != Quote) return false;
  const unsigned size = stops.first();
  texts.reserve(at, 4 + scan::kBlock);
  unsigned char* out = texts.begin() + at;
  WriteU32(out, size);
  block.store(out + 4);
  const scan::Mask feeds = block.eq('\n');
  if (feeds.any()) [[unlikely]] {
    cursor.advance(size + 1, feeds.before(size).count());
  } else {
    cursor.advance(size + 1);
  }
  at += 4 + size;
  return true;
}

// The same wherever the cursor stands after the opening quote.
template <unsigned char Quote>
[[nodiscard]] __attribute__((always_inline)) inline bool ReadShortValue(ByteCursor& cursor,
                                                                        TextStore& texts,
                                                                        std::size_t& at) {
  return cursor.available() >= scan::kBlock && ReadShortValueInBlock<Quote>(cursor, texts, at);
}

}  // namespace svgfill::xmltree
