#include "page_size.h"

#include <cmath>
#include <string_view>

#include "svgfill/xmltree/names.h"

namespace svgfill::render {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

Error SizeError(const std::string& why) {
  return Error(ErrorKind::Render, "the page size cannot be used: " + why);
}

// A length in an absolute unit, in CSS pixels; -1 for em and ex, which need the root's font.
double AbsolutePixels(const RsvgLength& length) {
  switch (length.unit) {
    case RSVG_UNIT_PX:
      return length.length;
    case RSVG_UNIT_IN:
      return length.length * 96;
    case RSVG_UNIT_CM:
      return length.length * 96 / 2.54;
    case RSVG_UNIT_MM:
      return length.length * 96 / 25.4;
    case RSVG_UNIT_PT:
      return length.length * 96 / 72;
    case RSVG_UNIT_PC:
      return length.length * 96 / 6;
    default:
      return -1;
  }
}

// The page's side `name` in pixels, from librsvg's length and the attribute text; `side` holds
// librsvg's own value when it could give one.
Error Side(const char* name, bool inPixels, const RsvgLength& length,
           const std::optional<std::string>& text, bool hasViewBox, double viewBoxSide,
           double& side) {
  const std::string quoted = text ? xmltree::QuoteString(*text) : std::string();
  if (length.unit == RSVG_UNIT_PERCENT) {
    // librsvg gives 100% for a missing width, for "auto", and for any value it cannot read.
    const std::string_view written = text ? Trimmed(*text) : std::string_view("auto");
    if (length.length != 1.0 || (written != "auto" && !written.ends_with('%'))) {
      if (written.ends_with('%')) {
        return SizeError(std::string(name) + " " + quoted +
                         " is a percentage: only 100% (the viewBox's " + name + ") is taken");
      }
      return SizeError(std::string(name) + " " + quoted + " is not a length");
    }
    if (!hasViewBox) {
      return SizeError(std::string("the root element has no ") + name +
                       (text ? " but " + quoted : std::string()) +
                       " and no viewBox to take it from");
    }
    side = viewBoxSide;
  } else if (!inPixels) {
    // librsvg gives no pixels when the other side is a percentage.
    side = AbsolutePixels(length);
    if (length.unit == RSVG_UNIT_EM || length.unit == RSVG_UNIT_EX) {
      return SizeError(
          std::string(name) + " " + quoted +
          " is in em or ex, which are taken only with the other side not a percentage");
    }
  }
  if (!std::isfinite(side) || side <= 0) {
    if (length.unit == RSVG_UNIT_PERCENT) {
      return SizeError(std::string("the viewBox's ") + name + " is not positive");
    }
    return SizeError(std::string(name) + " " + quoted + " is not a positive length");
  }
  return {};
}

}  // namespace

Error ComputePageSize(const SizeInputs& inputs, PixelSize& size) {
  size = {};
  double width = inputs.inPixels ? inputs.widthPx : 0;
  double height = inputs.inPixels ? inputs.heightPx : 0;
  if (Error err = Side("width", inputs.inPixels, inputs.width, inputs.widthText, inputs.hasViewBox,
                       inputs.viewBoxWidth, width)) {
    return err;
  }
  if (Error err = Side("height", inputs.inPixels, inputs.height, inputs.heightText,
                       inputs.hasViewBox, inputs.viewBoxHeight, height)) {
    return err;
  }
  size = {width, height};
  return {};
}

}  // namespace svgfill::render
