// Double-quoted rendering of a text for error messages.
#pragma once

#include <string>
#include <string_view>

namespace svgfill::xmltree {

// `text` between double quotes, with a backslash before `"` and `\`, the usual escapes for
// \a \b \f \n \r \t \v, \xNN for other control bytes and for bytes that are not UTF-8, and
// \uNNNN or \UNNNNNNNN for other characters that are not printable. Printable characters stand
// as they are.
[[nodiscard]] std::string QuoteString(std::string_view text);

}  // namespace svgfill::xmltree
