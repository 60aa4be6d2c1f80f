// The font families a document asks for: the first family of each font-family value, in style
// attributes and in font-family attributes, generic families and CSS keywords left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "svgfill/xmltree/document.h"

namespace svgfill::render {

// The first family of a font-family value, unquoted, runs of spaces in an unquoted name made
// one; empty for a generic family (serif, sans-serif, monospace, ...) or a keyword (inherit).
[[nodiscard]] std::string FirstFamily(std::string_view value);

// Every font-family declaration's value in a style attribute's text, in order.
[[nodiscard]] std::vector<std::string_view> FontFamilyDeclarations(std::string_view style);

// The families of `document`, in order of first use, each once (compared without regard to
// ASCII case, as fontconfig compares them). Throws std::bad_alloc.
[[nodiscard]] std::vector<std::string> DocumentFontFamilies(xmltree::Document& document);

}  // namespace svgfill::render
