// The commands' one table of descriptions of error numbers.
#pragma once

#include <string>

namespace svgfill::cmd {

// The description of `errorNumber` in a message, for example "no such file or directory":
// from the commands' own table, never the C library's texts, so that messages read the same
// on every system; "errno N" for a number the table lacks. Both commands describe with it every
// failed operation on a file or a stream: opening, reading, writing, creating, renaming.
[[nodiscard]] std::string DescribeErrno(int errorNumber);

}  // namespace svgfill::cmd
