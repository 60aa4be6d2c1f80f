// Tests on completed texts and names: well-formed UTF-8, allowed characters, the name rule.
#pragma once

#include <string_view>

namespace svgfill::xmltree {

enum class TextProblem : unsigned char { None, InvalidUtf8, IllegalCharacter };

struct TextCheck {
  TextProblem problem = TextProblem::None;
  char32_t character = 0;  // the refused character, for IllegalCharacter
};

// Tests `text` from its start: every byte sequence must be UTF-8 and every character one that
// XML allows (tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD, U+10000 and up).
// The first offending character decides.
[[nodiscard]] TextCheck CheckText(std::string_view text);

// True when `name` is UTF-8 whose first character may begin a name and whose others may follow.
[[nodiscard]] bool IsXmlName(std::string_view name);

// `text` without the characters of the Unicode White_Space property at both ends.
[[nodiscard]] std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace svgfill::xmltree
