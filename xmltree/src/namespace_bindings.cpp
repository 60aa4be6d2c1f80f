/*
 * Prefix bindings change in place in one map, while a stack of records keeps what is needed to
 * undo them. The records' strings lie end to end in one text, so dropping a record truncates it. A
 * tag's bind calls must come before its pushElement, because popElement takes the top record for
 * the element and undoes those beneath it.
 */
#include "namespace_bindings.h"

namespace svgfill::xmltree {

void NamespaceBindings::bind(std::string_view prefix, std::string_view uri) {
  auto it = map_.find(prefix);
  Record record{it == map_.end() ? RecordKind::UndoUnbound : RecordKind::UndoBound, text_.size(),
                prefix.size(), 0};
  text_.append(prefix);
  if (it != map_.end()) {
    text_.append(it->second);
    record.secondSize = it->second.size();
    it->second.assign(uri);
  } else {
    map_.emplace(std::string(prefix), std::string(uri));
  }
  stack_.push_back(record);
}

void NamespaceBindings::pushElement(std::string_view prefix, std::string_view local) {
  stack_.push_back({RecordKind::Element, text_.size(), prefix.size(), local.size()});
  text_.append(prefix);
  text_.append(local);
  ++openElements_;
}

// The view points into text_, so a later bind or pushElement may invalidate it.
std::string_view NamespaceBindings::openPrefix() const {
  const Record& r = stack_.back();
  return std::string_view(text_).substr(r.offset, r.firstSize);
}

std::string_view NamespaceBindings::openLocal() const {
  const Record& r = stack_.back();
  return std::string_view(text_).substr(r.offset + r.firstSize, r.secondSize);
}

void NamespaceBindings::popElement() {
  text_.resize(stack_.back().offset);
  stack_.pop_back();
  --openElements_;
  // Newest first, so a prefix bound twice on one element, unbound to a to b, goes back to a and is
  // then erased.
  while (!stack_.empty() && stack_.back().kind != RecordKind::Element) {
    const Record& r = stack_.back();
    std::string_view prefix = std::string_view(text_).substr(r.offset, r.firstSize);
    if (r.kind == RecordKind::UndoBound) {
      map_.find(prefix)->second.assign(text_, r.offset + r.firstSize, r.secondSize);
    } else {
      map_.erase(map_.find(prefix));
    }
    // Only now, as prefix and the old URI are read from this tail.
    text_.resize(r.offset);
    stack_.pop_back();
  }
}

const std::string* NamespaceBindings::lookup(std::string_view prefix) const {
  if (map_.empty()) return nullptr;
  auto it = map_.find(prefix);
  return it == map_.end() ? nullptr : &it->second;
}

}  // namespace svgfill::xmltree
