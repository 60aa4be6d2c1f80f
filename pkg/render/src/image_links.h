// The images a document links must be files the renderer will read: librsvg draws an image
// linked as a file only when it lies in the base folder or below, and draws nothing, without an
// error, for one it cannot read. These checks turn each such silent gap into an error.
#pragma once

#include <string>
#include <string_view>

#include "svgfill/error.h"

namespace svgfill::render {

// The base folder as the caller named it and as the file system resolves it.
struct BaseFolder {
  std::string named;     // for messages; "." for the working folder
  std::string resolved;  // without symbolic links, "." or ".."; empty when it does not exist
};

[[nodiscard]] BaseFolder ResolveBaseFolder(std::string_view named);

// Checks one image link (an href). Empty links and data: URLs pass.
// Errors: Render, naming the link: not a file, missing, not a regular file, outside the folder.
[[nodiscard]] Error CheckImageLink(std::string_view href, const BaseFolder& base);

}  // namespace svgfill::render
