// The text of a failed operation on the input file or on the output.
#pragma once

#include <string>
#include <string_view>

#include "svgfill/error.h"

namespace svgfill::cmd {

// The system's description of an error number, from the command's own table of the errors of
// opening a path and the library's of reading (xmltree::DescribeReadError, which gives
// "errno N" for a number neither has), so that messages read the same on every platform.
[[nodiscard]] std::string ErrorDescription(int errorNumber);

// The same for an error of writing: a full device, a quota, a file too large, a broken pipe, a
// read-only file system; any other number as ErrorDescription gives it.
[[nodiscard]] std::string WriteErrorDescription(int errorNumber);

// "OPERATION PATH: description", the form of every message about a file or a stream.
[[nodiscard]] std::string OperationMessage(std::string_view operation, std::string_view path,
                                           std::string_view description);

// "open PATH: description" or "read PATH: description".
[[nodiscard]] Error FileError(std::string_view operation, std::string_view path, int errorNumber);

// "write PATH: description", for example "write standard output: no space left on device".
[[nodiscard]] Error WriteError(std::string_view path, int errorNumber);

}  // namespace svgfill::cmd
