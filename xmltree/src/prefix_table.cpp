#include "prefix_table.h"

#include "xml_token.h"

namespace svgfill::xmltree {

PrefixTable::PrefixTable() { entries_.emplace(kXmlNamespace, Entry{"xml", 0}); }

// A default declaration claims a namespace only where no shallower declaration has.
void PrefixTable::recordDefault(std::string_view namespaceName, std::int64_t level) {
  auto [it, inserted] = entries_.try_emplace(namespaceName, Entry{{}, level});
  if (!inserted && it->second.level >= level) it->second = Entry{{}, level};
}

// A prefix declaration always wins.
void PrefixTable::recordPrefix(std::string_view namespaceName, std::string_view prefix,
                               std::int64_t level) {
  entries_.insert_or_assign(namespaceName, Entry{prefix, level});
}

}  // namespace svgfill::xmltree
