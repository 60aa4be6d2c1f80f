// The opaque CSS colours a PNG's background may be: a name of CSS Color Level 4 (white,
// rebeccapurple, ...), #rgb, #rrggbb, #rgba or #rrggbbaa with a full alpha, or rgb(R, G, B)
// with numbers 0 to 255 or percentages, separated by commas or spaces. Case is ignored.
#pragma once

#include <string_view>

namespace svgfill::render {

struct Rgb {
  double red = 0, green = 0, blue = 0;  // 0 to 1
};

enum class ColourParse { Opaque, NotOpaque, NotAColour };

[[nodiscard]] ColourParse ParseCssColour(std::string_view text, Rgb& colour);

}  // namespace svgfill::render
