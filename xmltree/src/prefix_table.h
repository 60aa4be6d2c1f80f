// The reader's map from a namespace name to the prefix last declared for it, with the level of
// the element whose declaration made the entry. Entries are replaced, never removed.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace svgfill::xmltree {

class PrefixTable {
 public:
  struct Entry {
    std::string_view prefix;
    std::int64_t level;
  };

  // Starts with the one entry every document has: the XML namespace with prefix xml, level 0.
  PrefixTable();

  // `namespaceName` and `prefix` must outlive the table.
  void recordDefault(std::string_view namespaceName, std::int64_t level);
  void recordPrefix(std::string_view namespaceName, std::string_view prefix, std::int64_t level);

  [[nodiscard]] const Entry* find(std::string_view namespaceName) const {
    auto it = entries_.find(namespaceName);
    return it == entries_.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<std::string_view, Entry> entries_;
};

}  // namespace svgfill::xmltree
