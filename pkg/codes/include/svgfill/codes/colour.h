// The colours a code is drawn in, from the attributes that a template gives them.
#pragma once

#include <optional>
#include <string_view>

#include "svgfill/export.h"

namespace svgfill::codes {

// The colour of the dark modules: the fill of the rectangle the code replaces, from the `fill`
// declaration of its style attribute (the last one there, as CSS reads it; "!important" dropped)
// or else its fill attribute, as a renderer would paint the rectangle. A missing or empty fill is
// black, SVG's initial fill, and so is "none": a placeholder drawn as an outline alone still
// gets a code that can be read. The value comes back trimmed of white space and comments,
// otherwise as written: a view into `style` or `fill`, or a constant text ("#000000").
[[nodiscard]] SVGFILL_API std::string_view FillColour(std::optional<std::string_view> style,
                                                      std::optional<std::string_view> fill);

// The colour of the background: the page's colour as Inkscape records it (the pagecolor
// attribute of sodipodi:namedview), trimmed: a view into `pagecolor`, or "#ffffff" where it is
// missing, empty or "none".
[[nodiscard]] SVGFILL_API std::string_view PageColour(std::optional<std::string_view> pagecolor);

}  // namespace svgfill::codes
