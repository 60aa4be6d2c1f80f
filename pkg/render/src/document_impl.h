// What a loaded Document holds, and what the outputs share to draw it.
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "owned.h"
#include "svgfill/error.h"
#include "svgfill/render/render.h"

namespace svgfill::render {

struct Document::Impl {
  GObjectPtr<RsvgHandle> handle;
  double widthPx = 0;  // the page in CSS pixels (1/96 inch)
  double heightPx = 0;
};

struct DocumentAccess {
  static const Document::Impl& Of(const Document& document) noexcept { return *document.impl_; }
};

// Points per CSS pixel: 72 / 96.
inline constexpr double kPointsPerPixel = 0.75;

// Draws the page on `cr`, one CSS pixel being `scaleX` by `scaleY` units of its surface.
// Errors: Render for the renderer's refusal or a failure of cairo, OutOfMemory.
[[nodiscard]] Error DrawPage(const Document::Impl& document, cairo_t* cr, double scaleX,
                             double scaleY);

// The error for a cairo status other than success: OutOfMemory, Write for a write that failed,
// Render ("cannot draw the page: ...") otherwise.
[[nodiscard]] Error CairoError(cairo_status_t status);

}  // namespace svgfill::render
