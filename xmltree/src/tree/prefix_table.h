// The reader's map from a namespace name to the prefix last declared for it, with the level of
// the element whose declaration made the entry. Entries are replaced, never removed. Namespace
// names are name ids, so every step takes constant time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tree/name_table.h"

namespace svgfill::xmltree {

class PrefixTable {
 public:
  struct Entry {
    NameId prefix = kNoName;  // kNoName: the table has no entry for the namespace
    // Levels are below 2^32: each is a start tag's, and a tree holds fewer nodes than that.
    std::uint32_t level = 0;
  };

  // Starts with the one entry every document has: the XML namespace with prefix xml, level 0.
  PrefixTable();

  // A default declaration claims a namespace only where no shallower declaration has.
  void recordDefault(NameId space, std::int64_t level);
  // A prefix declaration always wins.
  void recordPrefix(NameId space, NameId prefix, std::int64_t level);

  // The entry for `space`, or null.
  [[nodiscard]] const Entry* find(NameId space) const {
    if (space >= entries_.size() || entries_[space].prefix == kNoName) return nullptr;
    return &entries_[space];
  }

 private:
  Entry& slot(NameId space) {
    if (space >= entries_.size()) entries_.resize(std::max(std::size_t{space} + 1, kInitialNames));
    return entries_[space];
  }

  std::vector<Entry> entries_;  // by namespace name
};

}  // namespace svgfill::xmltree
