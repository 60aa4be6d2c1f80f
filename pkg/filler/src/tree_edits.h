// Every reading and change of the tree that the filler makes, in one place: the rest of the
// filler sees the tree only through these functions and the NodeRef handle.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "svgfill/output_sink.h"
#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/node.h"

namespace svgfill::filler::edits {

// A node of a tree; valid as long as its Document lives. A default-made one is no node.
using NodeRef = xmltree::XmlNode;

// The node of kind Document at the root of `doc`.
[[nodiscard]] NodeRef Root(xmltree::Document& doc);

[[nodiscard]] bool IsElement(NodeRef node);
// A text node or a CDATA section: the character data of an element.
[[nodiscard]] bool IsCharacterData(NodeRef node);

// One attribute as the tree records it, with its place among the element's attributes.
struct AttributeView {
  std::string_view prefix;  // the recorded prefix; empty when it has none
  std::string_view local;
  std::string_view value;
  std::size_t index = 0;
  std::string_view namespaceUri;  // resolved; empty for an undeclared prefix or none
};

// The attributes of an element in their order, one step each, however they are stored.
class AttributeCursor {
 public:
  explicit AttributeCursor(NodeRef element) : element_(element) {}
  // The next attribute into `out`; false after the last.
  [[nodiscard]] bool next(AttributeView& out);

 private:
  NodeRef element_;
  xmltree::XmlAttrList::iterator at_;
  xmltree::XmlAttrList::iterator end_;
  bool started_ = false;
  std::size_t index_ = 0;
};

// True when `element` has an attribute with recorded prefix "inkscape", local name "label" and
// the value `key`, byte for byte.
[[nodiscard]] bool CarriesLabel(NodeRef element, std::string_view key);

// A walk in document order over the nodes below `top` (not `top` itself), which reports the
// opening of every node and the closing of every element after its subtree. It follows the
// links, so no depth of nesting can exhaust the stack. Nodes may be changed during the walk,
// but not linked or unlinked.
class DocumentWalk {
 public:
  explicit DocumentWalk(NodeRef top) : top_(top) {}
  // Moves to the next step; false when the walk is over.
  [[nodiscard]] bool next();
  [[nodiscard]] NodeRef node() const { return node_; }
  // True when this step is the closing of the element node().
  [[nodiscard]] bool closing() const { return closing_; }

 private:
  NodeRef top_;
  NodeRef node_;
  bool closing_ = false;
};

// The element's name becomes `name` (its prefix stays). The tree keeps a copy; setting a node
// again reuses the memory of its last change.
void SetName(NodeRef element, std::string_view name);

// A CDATA section becomes a plain text node holding the same text, so that any text set in it
// is escaped when written; a text node stays as it is.
void MakePlainText(NodeRef node);

// The node's text becomes `text`, copied as SetName copies the name.
void SetText(NodeRef textNode, std::string_view text);

// Adds an empty text node as the last child of `element` and returns it.
[[nodiscard]] NodeRef AppendText(xmltree::Document& doc, NodeRef element);

// The value of the attribute at `index` becomes `value`, copied as SetName copies the name.
void SetAttributeValue(NodeRef element, std::size_t index, std::string_view value);

// An attribute to add: its prefix (empty for none), local name and the namespace bound to the
// prefix where it is added.
struct NewAttribute {
  std::string_view prefix;
  std::string_view local;
  std::string_view namespaceUri;
};

// Appends `added` to the attributes of `element`, each with an empty value, in one step; the
// names are copied into the document. Returns the index of the first one added.
std::size_t AddAttributes(xmltree::Document& doc, NodeRef element,
                          std::span<const NewAttribute> added);

// Writes the whole tree of `doc` to `sink`; false when the sink refused a piece.
[[nodiscard]] bool WriteTree(xmltree::Document& doc, OutputSink& sink);

}  // namespace svgfill::filler::edits
