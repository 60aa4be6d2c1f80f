#include "svgfill/xmltree/walk.h"

namespace svgfill::xmltree {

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
    closing_ = false;
    return true;
  }
  node_ = node_.parent();
  if (node_ == top_ || !node_) {
    node_ = top_;
    top_ = {};
    return false;
  }
  closing_ = true;
  return true;
}

}  // namespace svgfill::xmltree
