// PNG files from cairo image surfaces, written here rather than by cairo: cairo's writer tries
// every row filter and compresses hard, which took half the time of a badge's PNG; this one
// uses one filter and a fast compression level, and records the resolution (pHYs) so that
// print software knows the image's size. The file holds no time, name or text.
#pragma once

#include <cairo.h>

#include "sink_writer.h"
#include "svgfill/error.h"

namespace svgfill::render {

// Writes `surface` (CAIRO_FORMAT_ARGB32, as 8-bit RGBA, or CAIRO_FORMAT_RGB24, as 8-bit RGB)
// through `writer`, at `dpi` pixels per inch. Errors: OutOfMemory, Write.
[[nodiscard]] Error EncodePng(cairo_surface_t* surface, double dpi, SinkWriter& writer);

}  // namespace svgfill::render
