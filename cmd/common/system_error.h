// The texts of failed operations on files, for reading and for writing.
#pragma once

#include <string>
#include <string_view>

#include "svgfill/error.h"

namespace svgfill::merge {

// The description of an error number from the commands' own tables, so that messages read the
// same on every platform: the errors of writing, creating and renaming files, then those of
// opening and reading ("errno N" for a number neither table has).
[[nodiscard]] std::string DescribeError(int errorNumber);

// "OPERATION PATH: description", for example "write out/1.svg: no space left on device".
[[nodiscard]] Error SystemError(std::string_view operation, std::string_view path, int errorNumber);

}  // namespace svgfill::merge
