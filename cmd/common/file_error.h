// The errors of failed operations on files and streams, in the form both commands give them.
#pragma once

#include <string>
#include <string_view>

#include "svgfill/error.h"

namespace svgfill::cmd {

// "OPERATION PATH: description", the form of every message about a file or a stream.
[[nodiscard]] std::string OperationMessage(std::string_view operation, std::string_view path,
                                           std::string_view description);

// "OPERATION PATH: description" with the description of `errorNumber` (errno_description.h),
// for example "open missing.svg: no such file or directory" or "rename out/1.svg: file exists";
// of kind Read, as every failed operation on a file but writing.
[[nodiscard]] Error FileError(std::string_view operation, std::string_view path, int errorNumber);

// "write PATH: description", for example "write standard output: no space left on device"; of
// kind Write, as a sink's refusal.
[[nodiscard]] Error WriteError(std::string_view path, int errorNumber);

}  // namespace svgfill::cmd
