// The prefixes in scope while a document is read, and the stack of open elements that undoes
// each element's declarations at its end tag. Prefixes and namespace names are name ids, so a
// binding, a lookup and an undo each take constant time however many there are.
#pragma once

#include <cstddef>
#include <vector>

#include "tree/name_table.h"

namespace svgfill::xmltree {

class NamespaceBindings {
 public:
  // An open element: its name as written, and where the undo records of its declarations begin.
  struct Open {
    NameId name;
    NameId prefix;
    NameId local;
    std::size_t undoFrom;
  };

  // Room for the declarations and the depth of a small document, so that it grows neither.
  NamespaceBindings() {
    undo_.reserve(kInitialDepth);
    open_.reserve(kInitialDepth);
  }

  // Where the undo records of the next element's declarations will begin.
  [[nodiscard]] std::size_t mark() const noexcept { return undo_.size(); }
  // Binds `prefix` (empty: the default namespace) to `uri`, remembering what it replaced.
  void bind(NameId prefix, NameId uri);
  // Opens an element whose declarations were bound since `undoFrom`.
  void pushElement(const Open& element) { open_.push_back(element); }

  [[nodiscard]] bool hasOpenElement() const noexcept { return !open_.empty(); }
  // The innermost open element; only while hasOpenElement().
  [[nodiscard]] const Open& innermost() const { return open_.back(); }
  // Closes the innermost element and restores the bindings its declarations replaced.
  void popElement();

  // The namespace bound to `prefix`, or kNoName when it is bound to nothing.
  [[nodiscard]] NameId lookup(NameId prefix) const {
    return prefix < bound_.size() ? bound_[prefix] : kNoName;
  }

 private:
  static constexpr std::size_t kInitialDepth = 32;
  struct Undo {
    NameId prefix;
    NameId before;  // kNoName: it was bound to nothing
  };

  std::vector<NameId> bound_;  // by prefix id
  std::vector<Undo> undo_;
  std::vector<Open> open_;
};

}  // namespace svgfill::xmltree
