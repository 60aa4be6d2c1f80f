#include "tree_edits.h"

#include <algorithm>

// Nodes and attribute arrays are allocated in the document's arena, as the reader does.
#include "arena.h"

namespace svgfill::filler::edits {

using xmltree::NodeKind;
using xmltree::XmlAttr;
using xmltree::XmlNode;

NodeRef Root(xmltree::Document& doc) { return doc.root(); }

bool IsElement(NodeRef node) { return node->kind == NodeKind::Element; }

bool IsCharacterData(NodeRef node) {
  return node->kind == NodeKind::Text || node->kind == NodeKind::CData;
}

bool AttributeCursor::next(AttributeView& out) {
  if (index_ == element_->attrs.size()) return false;
  const XmlAttr& a = element_->attrs[index_];
  out = {a.space, a.local, a.value, index_};
  ++index_;
  return true;
}

bool CarriesLabel(NodeRef element, std::string_view key) {
  for (const XmlAttr& a : element->attrs) {
    if (a.local == "label" && a.space == "inkscape" && a.value == key) return true;
  }
  return false;
}

bool DocumentWalk::next() {
  if (node_ == nullptr) {
    node_ = top_->firstChild;
    closing_ = false;
    return node_ != nullptr;
  }
  // An element that opened goes down into its children, or closes at once when it has none.
  if (!closing_ && node_->kind == NodeKind::Element) {
    if (node_->firstChild != nullptr) {
      node_ = node_->firstChild;
    } else {
      closing_ = true;
    }
    return true;
  }
  if (node_->nextSibling != nullptr) {
    node_ = node_->nextSibling;
    closing_ = false;
    return true;
  }
  node_ = node_->parent;
  if (node_ == top_ || node_ == nullptr) {
    node_ = top_;
    top_ = nullptr;
    return false;
  }
  closing_ = true;
  return true;
}

void SetName(NodeRef element, std::string_view name) { element->data = name; }

void MakePlainText(NodeRef node) {
  if (node->kind == NodeKind::CData) node->kind = NodeKind::Text;
}

void SetText(NodeRef textNode, std::string_view text) { textNode->data = text; }

NodeRef AppendText(xmltree::Document& doc, NodeRef element) {
  XmlNode* text = doc.arena().make<XmlNode>();
  text->kind = NodeKind::Text;
  text->parent = element;
  text->level = element->level + 1;
  text->prevSibling = element->lastChild;
  if (element->lastChild != nullptr) {
    element->lastChild->nextSibling = text;
  } else {
    element->firstChild = text;
  }
  element->lastChild = text;
  return text;
}

void SetAttributeValue(NodeRef element, std::size_t index, std::string_view value) {
  element->attrs[index].value = value;
}

std::size_t AddAttributes(xmltree::Document& doc, NodeRef element,
                          std::span<const NewAttribute> added) {
  std::size_t first = element->attrs.size();
  std::span<XmlAttr> attrs = doc.arena().makeArray<XmlAttr>(first + added.size());
  std::copy(element->attrs.begin(), element->attrs.end(), attrs.begin());
  for (std::size_t i = 0; i < added.size(); ++i) {
    attrs[first + i] = XmlAttr{doc.keep(added[i].prefix), doc.keep(added[i].local), {},
                               doc.keep(added[i].namespaceUri)};
  }
  element->attrs = attrs;
  return first;
}

bool WriteTree(const xmltree::Document& doc, OutputSink& sink) {
  return xmltree::OutputDocument(*doc.root(), sink);
}

}  // namespace svgfill::filler::edits
