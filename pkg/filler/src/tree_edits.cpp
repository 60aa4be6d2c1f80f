/*
 * Walks a document tree, reads its labels and attributes, and makes each change through the
 * Document that the node belongs to. Attributes are addressed by position: the index a cursor
 * reports, or the one AddAttributes returns, is what SetAttributeValue takes. The walk keeps just
 * its current node and a closing flag, and climbs back by parent links.
 */
#include "tree_edits.h"

#include <vector>

namespace svgfill::filler::edits {

using xmltree::NodeKind;
using xmltree::XmlAttr;
using xmltree::XmlNode;

NodeRef Root(xmltree::Document& doc) {
  return doc.root();
}

bool IsElement(NodeRef node) {
  return node.kind() == NodeKind::Element;
}

bool IsCharacterData(NodeRef node) {
  return node.kind() == NodeKind::Text || node.kind() == NodeKind::CData;
}

bool AttributeCursor::next(AttributeView& out) {
  if (!started_) {
    const xmltree::XmlAttrList list = element_.attrs();
    at_ = list.begin();
    end_ = list.end();
    started_ = true;
  }
  if (at_ == end_) return false;
  const XmlAttr a = *at_;
  out = {a.space, a.local, a.value, index_, a.namespaceUri};
  ++at_;
  ++index_;
  return true;
}

bool CarriesLabel(NodeRef element, std::string_view key) {
  for (const XmlAttr& a : element.attrs()) {
    if (a.local == "label" && a.space == "inkscape" && a.value == key) return true;
  }
  return false;
}

// For an element a that holds an empty element b and then a text t, the steps are: a opens, b
// opens, b closes, t, a closes.
bool DocumentWalk::next() {
  if (!node_) {
    if (!top_) return false;
    node_ = top_.firstChild();
    closing_ = false;
    return static_cast<bool>(node_);
  }
  // An element that opened goes down into its children, or closes at once when it has none.
  if (!closing_ && node_.kind() == NodeKind::Element) {
    if (XmlNode child = node_.firstChild()) {
      node_ = child;
    } else {
      closing_ = true;
    }
    return true;
  }
  if (XmlNode next = node_.nextSibling()) {
    node_ = next;
    // The sibling has yet to open; with the flag left true, an element's children would be
    // skipped.
    closing_ = false;
    return true;
  }
  node_ = node_.parent();
  // Climbing back to top_ ends the walk, so top_ itself is never reported as closing.
  if (node_ == top_ || !node_) {
    node_ = top_;
    top_ = {};
    return false;
  }
  closing_ = true;
  return true;
}

void SetName(NodeRef element, std::string_view name) {
  element.document().setData(element, name);
}

void MakePlainText(NodeRef node) {
  node.document().makeText(node);
}

void SetText(NodeRef textNode, std::string_view text) {
  textNode.document().setData(textNode, text);
}

NodeRef AppendText(xmltree::Document& doc, NodeRef element) {
  return doc.appendChild(element, NodeKind::Text, {});
}

void SetAttributeValue(NodeRef element, std::size_t index, std::string_view value) {
  element.document().setAttributeValue(element, index, value);
}

std::size_t AddAttributes(xmltree::Document& doc, NodeRef element,
                          std::span<const NewAttribute> added) {
  // Taken before the append: with 2 attributes present and 3 added it is 2, and the new ones take
  // places 2 to 4.
  const std::size_t first = element.attrs().size();
  std::vector<XmlAttr> attrs;
  attrs.reserve(added.size());
  for (const NewAttribute& a : added) attrs.push_back({a.prefix, a.local, {}, a.namespaceUri});
  doc.appendAttributes(element, attrs);
  return first;
}

bool WriteTree(xmltree::Document& doc, OutputSink& sink) {
  return xmltree::OutputDocument(doc.root(), sink);
}

}  // namespace svgfill::filler::edits
