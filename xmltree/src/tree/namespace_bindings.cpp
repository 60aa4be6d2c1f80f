/*
 * Keeps the current bindings in an array by prefix id, with an undo log that popElement runs back
 * to the innermost element's mark.
 */
#include "tree/namespace_bindings.h"

#include <algorithm>

namespace svgfill::xmltree {

void NamespaceBindings::bind(NameId prefix, NameId uri) {
  if (prefix >= bound_.size())
    bound_.resize(std::max(std::size_t{prefix} + 1, kInitialNames), kNoName);
  undo_.push_back({prefix, bound_[prefix]});
  bound_[prefix] = uri;
}

void NamespaceBindings::popElement() {
  const std::size_t from = open_.back().undoFrom;
  open_.pop_back();
  // Newest first, so a prefix bound twice in one element ends at its oldest value.
  while (undo_.size() > from) {
    const Undo& u = undo_.back();
    bound_[u.prefix] = u.before;
    undo_.pop_back();
  }
}

}  // namespace svgfill::xmltree
