// The filler's calls of the Document's edits. An edit fails only when memory runs out; the
// filler's work then stops by std::bad_alloc, which its entry points (Template's Read, set and
// write) turn into their OutOfMemory errors, as they do for the filler's own allocations.
#pragma once

#include <cstddef>
#include <new>
#include <span>
#include <string_view>

#include "svgfill/xmltree/document.h"

namespace svgfill::filler {

inline void ThrowIfFailed(const Error& err) {
  if (err) throw std::bad_alloc();
}

// The node's data (an element's name, a text) becomes `data`.
inline void MustEdit(xmltree::XmlNode node, std::string_view data) {
  ThrowIfFailed(node.document().setData(node, data));
}

// The value of the element's attribute at `index` becomes `value`.
inline void MustEditAttribute(xmltree::XmlNode element, std::size_t index, std::string_view value) {
  ThrowIfFailed(element.document().setAttributeValue(element, index, value));
}

// An empty text node added as the last child of `element`.
[[nodiscard]] inline xmltree::XmlNode MustAppendText(xmltree::Document& doc,
                                                     xmltree::XmlNode element) {
  const xmltree::XmlNode text = doc.appendChild(element, xmltree::NodeKind::Text, {});
  if (!text) throw std::bad_alloc();
  return text;
}

// `added` appended to the element's attributes, in one step.
inline void MustAddAttributes(xmltree::Document& doc, xmltree::XmlNode element,
                              std::span<const xmltree::XmlAttr> added) {
  ThrowIfFailed(doc.appendAttributes(element, added));
}

}  // namespace svgfill::filler
