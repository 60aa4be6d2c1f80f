// The page of a document, from what librsvg makes of the root's width, height and viewBox, in
// CSS pixels (96 per inch, as Inkscape counts them), with the cases it leaves open decided here.
#pragma once

#include <librsvg/rsvg.h>

#include <optional>
#include <string>

#include "svgfill/error.h"

namespace svgfill::render {

// What librsvg reports for a document, and the root's width and height as written (absent
// when the root has none, or when svgfill's reader could not read the document).
struct SizeInputs {
  bool inPixels = false;  // librsvg's rsvg_handle_get_intrinsic_size_in_pixels succeeded
  double widthPx = 0, heightPx = 0;
  RsvgLength width{0, RSVG_UNIT_PX}, height{0, RSVG_UNIT_PX};
  bool hasViewBox = false;
  double viewBoxWidth = 0, viewBoxHeight = 0;
  std::optional<std::string> widthText, heightText;
};

struct PixelSize {
  double width = 0;
  double height = 0;
};

// Lengths in absolute units (and em, ex) come from librsvg; a width or height of 100% (or none)
// takes the viewBox's; any other percentage, a value librsvg took for 100% because it is not a
// length, a size that is zero, negative or not finite, or 100% without a viewBox is refused.
// Errors: Render ("the page size cannot be used: ...").
[[nodiscard]] Error ComputePageSize(const SizeInputs& inputs, PixelSize& size);

}  // namespace svgfill::render
