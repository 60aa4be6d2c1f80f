// The checks on actions and values that keep every written document well-formed, and their
// messages; labels and values are quoted as the reader quotes.
#pragma once

#include <span>
#include <string_view>

#include "svgfill/error.h"
#include "svgfill/filler/action.h"

namespace svgfill::filler {

// An attribute name split at its colon: "xlink:href" is {"xlink", "href"}, "x" is {"", "x"}.
struct QualifiedName {
  std::string_view prefix;
  std::string_view local;
};
[[nodiscard]] QualifiedName SplitQualifiedName(std::string_view name);

// A value that becomes an element's name must be a name without a colon: one with a colon
// would be written as a second prefix, which no reader accepts.
[[nodiscard]] Error CheckElementName(std::string_view label, std::string_view value);

// The value of `action` (its own or a later one): a name for Rename, UTF-8 XML text otherwise.
[[nodiscard]] Error CheckValue(const Action& action, std::string_view value);

// Every action on its own (its attribute name and its value), and no two the same.
[[nodiscard]] Error CheckActions(std::span<const Action> actions);

}  // namespace svgfill::filler
