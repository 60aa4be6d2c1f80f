// The XML name rule, for callers that put their own text where a name stands.
#pragma once

#include <string_view>

#include "svgfill/export.h"

namespace svgfill::xmltree {

// True when `name` is UTF-8 and follows the XML 1.0 name rule: a Letter, "_" or ":" first, then
// Letters, Digits, CombiningChars, Extenders, "_", ":", "." or "-".
[[nodiscard]] SVGFILL_API bool IsValidXmlName(std::string_view name);

}  // namespace svgfill::xmltree
