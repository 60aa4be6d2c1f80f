// A walk over a tree in document order, without recursion, so that no depth of nesting can
// exhaust the stack.
#pragma once

#include "svgfill/export.h"
#include "svgfill/xmltree/node.h"

namespace svgfill::xmltree {

// Visits the nodes below `top` (not `top` itself) in document order, reporting the opening of
// every node and the closing of every element after its subtree. Nodes may be changed during the
// walk, and children appended to an element not yet opened; nothing else may be linked.
class SVGFILL_API DocumentWalk {
 public:
  explicit DocumentWalk(XmlNode top) noexcept : top_(top) {}
  // Moves to the next step; false when the walk is over.
  [[nodiscard]] bool next();
  [[nodiscard]] XmlNode node() const noexcept { return node_; }
  // True when this step is the closing of the element node().
  [[nodiscard]] bool closing() const noexcept { return closing_; }

 private:
  XmlNode top_;
  XmlNode node_;
  bool closing_ = false;
};

}  // namespace svgfill::xmltree
