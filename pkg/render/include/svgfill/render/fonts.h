// The fonts documents are drawn with: the system's (fontconfig), and folders added for this
// process alone. Call these before drawing starts: a thread that has drawn keeps the fonts it
// found then.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "svgfill/error.h"
#include "svgfill/export.h"

namespace svgfill::render {

// Adds every font in the folder at `path` (and its subfolders) to this process's fonts.
// Errors: Render for a folder that cannot be read or holds no font.
[[nodiscard]] SVGFILL_API Error AddFontFolder(std::string_view path);

struct MissingFontsResult {
  std::vector<std::string> families;  // in order of first use, each once
  Error err;                          // the reader's error for a document it refuses
};

// The font families that `svg` asks for and that no font has by that exact name: the first
// family of each font-family, from style and presentation attributes; generic ones skipped.
[[nodiscard]] SVGFILL_API MissingFontsResult MissingFonts(std::string_view svg);

}  // namespace svgfill::render
