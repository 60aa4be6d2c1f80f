// What the renderer does not say about a document but the checks before drawing need: the
// root's width and height as written, and the images it links. Read with svgfill's own reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/error.h"

namespace svgfill::render {

struct DocumentFacts {
  bool read = false;  // false when the reader refused the document; nothing else is then known
  std::optional<std::string> width;     // the root element's width attribute, as written
  std::optional<std::string> height;    // the root element's height attribute, as written
  std::vector<std::string> imageLinks;  // the href (or else xlink:href) of each SVG image element
};

// Reads `svg`. Errors: OutOfMemory only; a document the reader refuses gives read == false.
[[nodiscard]] Error ReadDocumentFacts(std::string_view svg, DocumentFacts& facts);

}  // namespace svgfill::render
