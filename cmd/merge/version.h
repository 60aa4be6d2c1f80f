// The version that --version prints.
#pragma once

#include <string_view>

namespace svgfill::merge {

// The project's version, "MAJOR.MINOR.PATCH".
[[nodiscard]] std::string_view Version();

}  // namespace svgfill::merge
