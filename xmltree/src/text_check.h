// Tests on names and the trimming of white space.
#pragma once

#include <string_view>

namespace svgfill::xmltree {

// True when `name` is UTF-8 whose first character may begin a name and whose others may follow.
[[nodiscard]] bool IsXmlName(std::string_view name);

// `text` without the characters of the Unicode White_Space property at both ends.
[[nodiscard]] std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace svgfill::xmltree
