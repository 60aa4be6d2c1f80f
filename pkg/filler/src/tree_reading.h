// What the filler reads of a tree beyond the node handles: an element's attributes with their
// places among its attributes, labels, and character data. The filler changes the tree through
// the Document's own edits (edit_checks.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "svgfill/xmltree/document.h"

namespace svgfill::filler::reading {

// A text node or a CDATA section: the character data of an element.
[[nodiscard]] inline bool IsCharacterData(xmltree::XmlNode node) {
  return node.kind() == xmltree::NodeKind::Text || node.kind() == xmltree::NodeKind::CData;
}

// One attribute as the tree records it, with its place among the element's attributes.
struct AttributeView {
  std::string_view prefix;  // the recorded prefix; empty when it has none
  std::string_view local;
  std::string_view value;
  std::size_t index = 0;
  std::string_view namespaceUri;  // resolved; empty for an undeclared prefix or none
};

// The attributes of an element in their order, one step each.
class AttributeCursor {
 public:
  explicit AttributeCursor(xmltree::XmlNode element) : element_(element) {}
  // The next attribute into `out`; false after the last.
  [[nodiscard]] bool next(AttributeView& out);

 private:
  xmltree::XmlNode element_;
  xmltree::XmlAttrList::iterator at_;
  xmltree::XmlAttrList::iterator end_;
  bool started_ = false;
  std::size_t index_ = 0;
};

// True when `element` has an attribute with recorded prefix "inkscape", local name "label" and
// the value `key`, byte for byte.
[[nodiscard]] bool CarriesLabel(xmltree::XmlNode element, std::string_view key);

}  // namespace svgfill::filler::reading
