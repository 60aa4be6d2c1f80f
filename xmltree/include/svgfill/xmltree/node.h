// The in-memory document tree. Every node and every string of a tree lives in its Document's
// arena; node links are plain pointers and no node owns another.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "svgfill/export.h"

namespace svgfill::xmltree {

enum class NodeKind : std::uint8_t {
  Document,     // the root of a tree; never written itself
  Declaration,  // a processing instruction (the XML declaration among them); data is the target
  Element,      // data is the local name, without prefix
  Text,         // data is the decoded character data
  CData,        // data is the content of a CDATA section
  Comment,      // data is the text between "<!--" and "-->"
  Directive,    // data is the text between "<!" and ">"
};

// One attribute of an element, or one pseudo-attribute of a declaration.
struct XmlAttr {
  std::string_view space;         // the recorded prefix of the name; empty when it has none
  std::string_view local;         // the local name
  std::string_view value;         // the decoded value
  std::string_view namespaceUri;  // the resolved namespace; empty for pseudo-attributes
};

struct XmlNode {
  XmlNode* parent = nullptr;  // none for the document node and the nodes beside it
  XmlNode* firstChild = nullptr;
  XmlNode* lastChild = nullptr;
  XmlNode* prevSibling = nullptr;
  XmlNode* nextSibling = nullptr;
  NodeKind kind = NodeKind::Document;
  std::string_view data;          // by kind, see NodeKind
  std::string_view prefix;        // elements: the prefix written before the name, or empty
  std::string_view namespaceUri;  // elements: the resolved namespace of the name
  std::span<XmlAttr> attrs;       // elements: attributes; declarations: pseudo-attributes
  std::int64_t level = 0;         // the reader's nesting counter when the node was placed
};

}  // namespace svgfill::xmltree
