// A code as zint lays it out, in modules: the symbol's size with its quiet zone, its dark
// rectangles and its lines of text, every number rounded to a thousandth of a module.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "svgfill/codes/draw.h"
#include "svgfill/error.h"

namespace svgfill::codes {

struct ModuleRect {
  double left, top, right, bottom;
};

struct SymbolText {
  double x, y, fontSize;
  TextAnchor anchor;
  std::string text;
};

struct Symbol {
  double width = 0;  // with the quiet zone
  double height = 0;
  int columns = 0;  // without it
  int rows = 0;
  std::string humanReadable;  // zint's text of the symbol: for the digit kinds, all the digits
  std::vector<ModuleRect> rects;
  std::vector<SymbolText> texts;
};

struct SymbolResult {
  Symbol symbol;
  Error err;
};

// `input` (checked by CheckPayload) encoded as `kind` by zint.
SymbolResult Encode(Kind kind, std::string_view input, const Options& options);

}  // namespace svgfill::codes
