// The size of a PNG image in whole pixels, within what cairo and memory allow.
#pragma once

#include "svgfill/error.h"

namespace svgfill::render {

// A page of `widthPx` x `heightPx` CSS pixels at `dpi`, each side rounded to whole pixels.
// Errors: Render for an image under one pixel a side, over 32767 pixels a side or 2^28 in all.
[[nodiscard]] Error PngPixels(double widthPx, double heightPx, double dpi, long& width,
                              long& height);

}  // namespace svgfill::render
