#include "svgfill/filler/fill.h"

namespace svgfill::filler {

namespace {

bool CarriesLabel(const xmltree::XmlNode& node, std::string_view key) {
  for (const xmltree::XmlAttr& a : node.attrs()) {
    if (a.local == "label" && a.space == "inkscape" && a.value == key) return true;
  }
  return false;
}

}  // namespace

SelectResult SelectByLabel(xmltree::XmlNode doc, std::string_view key) {
  SelectResult result;
  // A walk in document order over the links, so that no depth of nesting can exhaust the stack.
  xmltree::XmlNode node = doc.firstChild();
  while (node) {
    if (node.kind() == xmltree::NodeKind::Element && CarriesLabel(node, key)) {
      result.nodes.push_back(node);
    }
    if (xmltree::XmlNode child = node.firstChild()) {
      node = child;
      continue;
    }
    while (node != doc && !node.nextSibling()) node = node.parent();
    if (node == doc) break;
    node = node.nextSibling();
  }
  return result;
}

}  // namespace svgfill::filler
