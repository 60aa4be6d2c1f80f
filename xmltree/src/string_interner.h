// Keeps one copy of each distinct name or namespace in the tree's arena.
#pragma once

#include <string_view>
#include <unordered_set>

#include "arena.h"

namespace svgfill::xmltree {

class StringInterner {
 public:
  explicit StringInterner(Arena& arena) : arena_(arena) {}

  [[nodiscard]] std::string_view intern(std::string_view text) {
    if (text.empty()) return {};
    auto it = strings_.find(text);
    if (it != strings_.end()) return *it;
    std::string_view kept = arena_.copy(text);
    strings_.insert(kept);
    return kept;
  }

 private:
  Arena& arena_;
  std::unordered_set<std::string_view> strings_;
};

}  // namespace svgfill::xmltree
