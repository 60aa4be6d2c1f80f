// Names as the tokenizer reads them: the run of name bytes, its shape (colons, bytes beyond
// ASCII), the XML name test, the document's name table, and a cache of recent names in front of
// the table, since the same few names stand on every tag.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "read/byte_cursor.h"
#include "simd/byte_scan.h"
#include "tree/name_table.h"

namespace svgfill::xmltree {

class NameReader {
 public:
  enum class Result : unsigned char {
    Ok,       // read
    Absent,   // no name byte where the name should begin; nothing was taken
    Invalid,  // the run of name bytes, taken, is no XML name: see `written`
    NoByte,   // the input ended or failed before the name did: see noByte()
  };

  NameReader(ByteCursor& cursor, NameTable& names) : cursor_(cursor), names_(names) {}
  NameReader(const NameReader&) = delete;
  NameReader& operator=(const NameReader&) = delete;

  // A name, taken, tested by the XML name rule and kept in the document's table: its id, and
  // the bytes it was written with, valid until the cursor moves on. A recent one comes from the
  // cache when it lies in the block with the byte after it.
  Result read(NameId& id, std::string_view& written);
  // The longest run of name bytes, taken but neither tested nor kept; valid until the cursor
  // moves on. The byte that ends it is not taken; the input must not end before it.
  Result readRun(std::string_view& written);
  // ByteCursor::kEnd or kFailed, after NoByte.
  [[nodiscard]] int noByte() const noexcept { return noByte_; }

  // Names of up to this many bytes are cached.
  static constexpr unsigned kMaxCachedName = 31;

 private:
  // A cached name. An empty entry has size 0, which no name has; the rest is read only once the
  // size matched, so a new cache clears nothing else.
  struct CachedName {
    std::uint64_t words[4];  // its bytes, zero after them
    std::uint32_t size = 0;
    NameId id;
  };
  static constexpr std::size_t kCacheSize = 256;

  // What the block scan of a name that lies in the block finds besides its size: whether it has
  // a byte beyond ASCII, and its colons.
  struct Shape {
    bool ascii;
    unsigned colons;
    unsigned firstColon;  // when there are colons
  };
  // The shape of the `size` (1..31) bytes at `p`, which has 32 readable bytes.
  static Shape ShapeOf(const unsigned char* p, unsigned size) {
    const unsigned head = size < 16 ? size : 16;
    const scan::Block a = scan::Block::Load(p);
    const scan::Mask colons = a.eq(':').before(head);
    Shape shape{!a.high().before(head).any(), colons.count(), colons.any() ? colons.first() : 0};
    if (size > 16) {
      const scan::Block b = scan::Block::Load(p + 16);
      const scan::Mask more = b.eq(':').before(size - 16);
      if (shape.colons == 0 && more.any()) shape.firstColon = 16 + more.first();
      shape.colons += more.count();
      shape.ascii = shape.ascii && !b.high().before(size - 16).any();
    }
    return shape;
  }
  // The length of the run of name bytes at `p`, which has 32 readable bytes; 32 when it is
  // longer than 31.
  static unsigned RunSize(const unsigned char* p) {
    const scan::Mask first = scan::NameEnds{}(scan::Block::Load(p));
    if (first.any()) return first.first();
    const scan::Mask second = scan::NameEnds{}(scan::Block::Load(p + 16));
    return second.any() ? 16 + second.first() : 32;
  }
  // The cache's entry for the `size` (1..31) bytes at `p`, which has 32 readable bytes, or null.
  const CachedName* cached(const unsigned char* p, unsigned size) const {
    std::uint64_t w[4];
    LoadWords(p, size, w);
    const CachedName& c = cache_[Slot(w, size)];
    return c.size == size && c.words[0] == w[0] && c.words[1] == w[1] && c.words[2] == w[2] &&
                   c.words[3] == w[3]
               ? &c
               : nullptr;
  }
  // The `size` (1..31) bytes at `p`, which has 32 readable bytes, as a cache entry keeps them.
  static void LoadWords(const unsigned char* p, unsigned size, std::uint64_t (&w)[4]) {
    std::memcpy(w, p, 32);
    // The name's bytes kept, the rest cleared, by a mask of `size` bytes of ones.
    std::uint64_t keep[4];
    std::memcpy(keep, kKeepBytes.data() + 32 - size, 32);
    for (unsigned i = 0; i < 4; ++i) w[i] &= keep[i];
  }
  // 32 bytes of ones, then 32 of zeros: the 32 bytes from 32 - n on keep the first n of a word.
  static constexpr std::array<unsigned char, 64> kKeepBytes = [] {
    std::array<unsigned char, 64> bytes{};
    for (std::size_t i = 0; i < 32; ++i) bytes[i] = 0xFF;
    return bytes;
  }();
  static std::size_t Slot(const std::uint64_t* w, std::size_t size) {
    const std::uint64_t h = (w[0] * 0x9E3779B97F4A7C15u) ^ (w[1] * 0xC2B2AE3D27D4EB4Fu) ^
                            (w[2] * 0x165667B19E3779F9u) ^ (w[3] * 0x27D4EB2F165667C5u) ^ size;
    return static_cast<std::size_t>(h >> 56);
  }

  // The name just taken, `written`, which the cache did not hold: tested, found or added. Its
  // shape when the block scan found it, or null.
  Result add(NameId& id, std::string_view written, const Shape* shape = nullptr);
  void cache(std::string_view written, NameId id, const Shape* shape);

  ByteCursor& cursor_;
  NameTable& names_;
  int noByte_ = ByteCursor::kEnd;
  std::string crossing_;  // a name that crosses the end of a block
  CachedName cache_[kCacheSize];
};

}  // namespace svgfill::xmltree
