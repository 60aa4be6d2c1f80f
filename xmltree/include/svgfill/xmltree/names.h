// The XML rules for names and texts, and the quoting of texts in messages, for callers that put
// their own text where a name or a text stands.
#pragma once

#include <string>
#include <string_view>

#include "svgfill/export.h"

namespace svgfill::xmltree {

// True when `name` is UTF-8 and follows the XML 1.0 name rule: a Letter, "_" or ":" first, then
// Letters, Digits, CombiningChars, Extenders, "_", ":", "." or "-".
[[nodiscard]] SVGFILL_API bool IsValidXmlName(std::string_view name);

// True when `text` is UTF-8 of characters that XML allows in text and attribute values: tab,
// line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD and U+10000 up.
[[nodiscard]] SVGFILL_API bool IsValidXmlText(std::string_view text);

// `text` between double quotes, as the reader's messages quote: a backslash before `"` and `\`,
// the usual escapes for \a \b \f \n \r \t \v, \xNN for other control bytes and for bytes that
// are not UTF-8, and \uNNNN or \UNNNNNNNN for other characters that are not printable.
// Printable characters stand as they are, so the result is one line whatever `text` holds.
[[nodiscard]] SVGFILL_API std::string QuoteString(std::string_view text);

// `text` without the characters of the Unicode White_Space property at both ends: what the
// writer writes of a text inside an element whose xml:space is "default".
[[nodiscard]] SVGFILL_API std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace svgfill::xmltree
