// PNG output: the page on a cairo image surface at the asked resolution, written as PNG by
// png_encoder.cpp.
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "css_colour.h"
#include "document_impl.h"
#include "png_encoder.h"
#include "png_pixels.h"
#include "sink_writer.h"
#include "svgfill/xmltree/names.h"

namespace svgfill::render {

namespace {

// cairo's image surfaces take at most 32767 pixels a side; a quarter of a gigapixel (1 GiB of
// pixels) bounds the memory of one image.
constexpr long kMaxSide = 32767;
constexpr long long kMaxPixels = 1LL << 28;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// An empty background leaves `opaque` false and `background` untouched; WritePng then makes an
// image with alpha. A resolution that is zero, negative, infinite or NaN is refused before the
// colour is looked at.
Error CheckOptions(const PngOptions& options, Rgb& background, bool& opaque) {
  if (!std::isfinite(options.dpi) || options.dpi <= 0) {
    return Error(ErrorKind::InvalidArgument,
                 "the resolution " + Number(options.dpi) + " dpi is not a positive number");
  }
  opaque = !options.background.empty();
  if (!opaque) return {};
  switch (ParseCssColour(options.background, background)) {
    case ColourParse::Opaque:
      return {};
    case ColourParse::NotOpaque:
      return Error(ErrorKind::InvalidArgument,
                   "the background colour " + xmltree::QuoteString(options.background) +
                       " is not opaque: leave the background out for a transparent image");
    case ColourParse::NotAColour:
      break;
  }
  return Error(ErrorKind::InvalidArgument,
               "the background colour " + xmltree::QuoteString(options.background) +
                   " is not a CSS colour (a name such as white, #rrggbb, #rgb or rgb(R, G, B))");
}

}  // namespace

// CSS counts 96 pixels to the inch, so 100 pixels at 300 dpi come to 312.5 and round to 313,
// halves going away from zero.
Error PngPixels(double widthPx, double heightPx, double dpi, long& width, long& height) {
  const double w = std::round(widthPx * dpi / 96);
  const double h = std::round(heightPx * dpi / 96);
  const std::string size = Number(w) + " x " + Number(h) + " pixels";
  // Written as a negation so that NaN, for which these comparisons are false, is refused too.
  if (!(w >= 1 && h >= 1)) {
    return Error(ErrorKind::Render,
                 "at " + Number(dpi) + " dpi the image would be " + size + ": less than a pixel");
  }
  // The product is taken in double, not in an integer that could overflow: 16384 x 16384 is
  // exactly 268435456 and passes, while 32767 x 32767 keeps to the side limit but is refused. The
  // casts below are then in range.
  if (w > kMaxSide || h > kMaxSide || w * h > static_cast<double>(kMaxPixels)) {
    return Error(ErrorKind::Render, "at " + Number(dpi) + " dpi the image would be " + size +
                                        ", more than 32767 a side or 268435456 in all");
  }
  width = static_cast<long>(w);
  height = static_cast<long>(h);
  return {};
}

// Runs the checks WritePng starts with and drops the parsed colour, so bad options can be found
// before there is a document to draw.
Error CheckPngOptions(const PngOptions& options) {
  Rgb background;
  bool opaque = false;
  return CheckOptions(options, background, opaque);
}

Error WritePng(const Document& document, const PngOptions& options, OutputSink& out) {
  try {
    Rgb background;
    bool opaque = false;
    if (Error err = CheckOptions(options, background, opaque)) return err;
    const Document::Impl& page = DocumentAccess::Of(document);
    long width = 0;
    long height = 0;
    if (Error err = PngPixels(page.widthPx, page.heightPx, options.dpi, width, height)) return err;

    // The format also tells EncodePng whether to write alpha: RGB24 gives three samples a pixel,
    // ARGB32 four. A new ARGB32 surface is fully transparent, so without a background nothing is
    // painted first.
    SurfacePtr surface(cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                  static_cast<int>(width),
                                                  static_cast<int>(height)));
    if (const cairo_status_t status = cairo_surface_status(surface.get())) {
      return CairoError(status);
    }
    CairoPtr cr(cairo_create(surface.get()));
    if (opaque) {
      cairo_set_source_rgb(cr.get(), background.red, background.green, background.blue);
      cairo_paint(cr.get());
    }
    // The page fills the whole pixels, stretched by less than half a pixel a side.
    if (Error err = DrawPage(page, cr.get(), static_cast<double>(width) / page.widthPx,
                             static_cast<double>(height) / page.heightPx)) {
      return err;
    }
    cr.reset();
    // Made only after the drawing has succeeded, so an error up to here leaves the sink without a
    // byte.
    SinkWriter writer(out);
    if (Error err = EncodePng(surface.get(), options.dpi, writer)) return err;
    // The encoder's last bytes may still be held; for a file under 64 KiB that is all of it.
    if (!writer.flush()) return CairoError(CAIRO_STATUS_WRITE_ERROR);
    return {};
  } catch (const std::bad_alloc&) {
    return OutOfMemoryError();
  }
}

}  // namespace svgfill::render
