// The attributes that elements of each name had last time, in order: the next element of the
// name most often has the same, so the tokenizer compares its attribute names with these rather
// than reading and looking each one up.
//
// An expected name is always its own text from the document's name table, never the bytes it
// was once read from, and is compared whole, with the "=" after it showing that the name ends
// there: what is matched is exactly that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "read/byte_cursor.h"
#include "simd/byte_scan.h"
#include "tree/name_table.h"
#include "read/xml_token.h"

namespace svgfill::xmltree {

class AttributePredictor {
 public:
  static constexpr std::size_t kPlaces = 8;    // the first attributes of a tag that are expected
  static constexpr std::size_t kMaxName = 31;  // longer names are looked up every time
  // The element names that get places, which are large: those of any drawing, many times over.
  // A document of ever new names has their attributes looked up instead of taking that memory.
  static constexpr std::size_t kMaxElements = 512;

  // What is expected at one place of a tag.
  struct Expected {
    unsigned char bytes[32];  // the name, zero after it
    std::uint32_t size = 0;   // 0: nothing expected here
    unsigned kinds;           // what the caller said of the name
    // The token's attribute as it begins: name, prefix and local part, no namespace yet.
    XmlTokenAttr attr;
  };
  struct Places {
    Places() {}  // user-provided, so that a new one is not cleared first
    Expected at[kPlaces];
  };

  // The places expected on an element of the name `element` (as written), or null.
  [[nodiscard]] const Places* forElement(NameId element) const {
    return element < placesOf_.size() && placesOf_[element] != kNone ? &places_[placesOf_[element]]
                                                                     : nullptr;
  }
  // Remembers `attribute` as the one expected at place `index` on `element`, with `kinds`.
  void expect(NameId element, std::size_t index, const XmlTokenAttr& attribute, unsigned kinds,
              const NameTable& names);

  // An attribute of the usual shape at the cursor: white space, the name expected at `index`,
  // "=" and a quote, in the block with the sixteen bytes of a short value after them.
  struct Match {
    const Expected* expected;  // null when the attribute is not of that shape
    std::size_t size;          // the bytes up to the value, its quote included
    std::size_t lines;         // the line feeds among them
    unsigned char quote;
  };
  [[nodiscard]] __attribute__((always_inline)) static Match Find(const ByteCursor& cursor,
                                                                 const Places* places,
                                                                 std::size_t index) {
    // After the white space: the expected name (compared as 32 bytes), "=", the quote and the
    // sixteen bytes where the usual value ends. The bytes after the block's end are left from
    // earlier blocks.
    constexpr auto kRoom = static_cast<std::ptrdiff_t>(kMaxName + 2 + scan::kBlock);
    const Match none{nullptr, 0, 0, 0};
    if (places == nullptr || index >= kPlaces || cursor.available() < 64) return none;
    const Expected& e = places->at[index];
    if (e.size == 0) return none;
    const unsigned char* const start = cursor.here();
    const unsigned char* const end = cursor.end();
    const unsigned char* p = start;
    std::size_t lines = 0;
    if (*p == ' ') ++p;
    if (*p <= ' ') {
      const scan::Stop s =
          scan::SkipUntil(p, static_cast<std::size_t>(end - p - kRoom), scan::WhiteSpaceEnds{});
      p += s.at;
      lines = s.lines;
      if (end - p < kRoom) return none;
    }
    const scan::Mask first = scan::Block::Load(p).eq(scan::Block::Load(e.bytes));
    if (e.size <= 16) {
      if (!((first & scan::Mask::Before(e.size)) == scan::Mask::Before(e.size))) return none;
    } else {
      const scan::Mask second = scan::Block::Load(p + 16).eq(scan::Block::Load(e.bytes + 16));
      if (!(first == scan::Mask::Before(16)) ||
          !((second & scan::Mask::Before(e.size - 16)) == scan::Mask::Before(e.size - 16))) {
        return none;
      }
    }
    p += e.size;
    const unsigned char quote = p[1];
    if (p[0] != '=' || (quote != '"' && quote != '\'')) return none;
    return {&e, static_cast<std::size_t>(p + 2 - start), lines, quote};
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  std::vector<std::uint32_t> placesOf_;  // by element name as written: index into places_
  std::vector<Places> places_;
};

}  // namespace svgfill::xmltree
