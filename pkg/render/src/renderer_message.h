// librsvg's error messages in the words of svgfill's own.
#pragma once

#include <string>
#include <string_view>

namespace svgfill::render {

// `message` without trailing white space, and with libxml2's "Error domain D code C on line L
// column N of data: " said as "on line L, column N: ".
[[nodiscard]] std::string RendererMessage(std::string_view message);

}  // namespace svgfill::render
