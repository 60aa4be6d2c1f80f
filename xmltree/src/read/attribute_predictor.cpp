#include "read/attribute_predictor.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace svgfill::xmltree {

void AttributePredictor::expect(NameId element, std::size_t index, const XmlTokenAttr& attribute,
                                unsigned kinds, const NameTable& names) {
  // The name's own text in the table, never the bytes it was read from: those may lie in a block
  // that reading on (the "=" and the quote) has replaced.
  const std::string_view text = names.text(attribute.name);
  if (index >= kPlaces || text.size() > kMaxName) return;
  if (forElement(element) == nullptr && places_.size() >= kMaxElements) return;
  if (element >= placesOf_.size()) {
    placesOf_.resize(std::max(std::size_t{element} + 1, kInitialNames), kNone);
  }
  if (placesOf_[element] == kNone) {
    // The element names of a small document, without growing (and copying) one at a time.
    if (places_.empty()) places_.reserve(16);
    placesOf_[element] = static_cast<std::uint32_t>(places_.size());
    places_.emplace_back();
  }
  Expected& e = places_[placesOf_[element]].at[index];
  std::memset(e.bytes, 0, sizeof e.bytes);
  std::memcpy(e.bytes, text.data(), text.size());
  e.size = static_cast<std::uint32_t>(text.size());
  e.kinds = kinds;
  e.attr = {attribute.name, attribute.prefix, attribute.local, kEmptyName, kNoName, 0};
}

}  // namespace svgfill::xmltree
