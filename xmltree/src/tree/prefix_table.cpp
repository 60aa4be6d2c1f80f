/*
 * Fills a table indexed by namespace id, in which a later declaration may overwrite the prefix and
 * level held.
 */
#include "tree/prefix_table.h"

namespace svgfill::xmltree {

PrefixTable::PrefixTable() {
  slot(kXmlNamespace) = {kXmlPrefix, 0};
}

void PrefixTable::recordDefault(NameId space, std::int64_t level) {
  Entry& e = slot(space);
  // An entry at level 3 yields to a default declared at level 3 or 2, but not at 5.
  if (e.prefix == kNoName || e.level >= level) e = {kEmptyName, static_cast<std::uint32_t>(level)};
}

void PrefixTable::recordPrefix(NameId space, NameId prefix, std::int64_t level) {
  slot(space) = {prefix, static_cast<std::uint32_t>(level)};
}

}  // namespace svgfill::xmltree
