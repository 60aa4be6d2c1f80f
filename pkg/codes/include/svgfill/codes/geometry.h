// The box of a rectangle from its attributes' texts, in user units.
#pragma once

#include <optional>
#include <string_view>

#include "svgfill/codes/draw.h"
#include "svgfill/error.h"
#include "svgfill/export.h"

namespace svgfill::codes {

struct LengthResult {
  double value = 0;
  Error err;
};

// An SVG length in user units: a number ("12", "-3.5", ".5", "1e3"), optionally followed by
// "px", with XML white space around it allowed. Any other unit (mm, cm, in, pt, pc, em, ex) and
// percentages are refused rather than guessed, for they depend on the document's viewBox, its
// size or its fonts; so are magnitudes above kMaxCoordinate. The message names `attribute`:
// width "10mm": a length with the unit mm; give it in user units (a number, or px)
[[nodiscard]] SVGFILL_API LengthResult ParseLength(std::string_view attribute,
                                                   std::string_view text);

struct BoxResult {
  Box box;
  Error err;
};

// A rect's x, y, width and height attributes (nullopt where the attribute is missing): x and y
// default to 0; width and height must be there and above zero.
[[nodiscard]] SVGFILL_API BoxResult ParseBox(std::optional<std::string_view> x,
                                             std::optional<std::string_view> y,
                                             std::optional<std::string_view> width,
                                             std::optional<std::string_view> height);

}  // namespace svgfill::codes
