#include "svgfill/filler/fill.h"
#include "tree_edits.h"

namespace svgfill::filler {

SelectResult SelectByLabel(xmltree::XmlNode& doc, std::string_view key) {
  SelectResult result;
  edits::DocumentWalk walk(&doc);
  while (walk.next()) {
    edits::NodeRef node = walk.node();
    if (!walk.closing() && edits::IsElement(node) && edits::CarriesLabel(node, key)) {
      result.nodes.push_back(node);
    }
  }
  return result;
}

}  // namespace svgfill::filler
