// Texts as users see them in messages: hidden characters written out, and the label closest
// to one that matched nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace svgfill::merge {

// `text` quoted as the reader quotes, with the characters that look like nothing or like a
// space also written out: "name\u00ad", "a\u00a0b".
[[nodiscard]] std::string ShowText(std::string_view text);

// What is hidden in `text`, for a message: "it holds a soft hyphen (\u00ad)", "it ends with a
// space"; empty when nothing is.
[[nodiscard]] std::string DescribeHidden(std::string_view text);

// The candidate closest to `text` by edit distance over characters (the first of those equally
// close); empty `candidates` give an empty result.
[[nodiscard]] std::string_view ClosestText(std::string_view text,
                                           std::span<const std::string_view> candidates);

}  // namespace svgfill::merge
