// Opening the file a command is given, and reading it as a byte stream.
#pragma once

#include <string>

#include "svgfill/error.h"
#include "svgfill/xmltree/sources.h"

namespace svgfill::cmd {

// Opens `path` for reading only, creating and truncating nothing; repeats an interrupted open.
// Returns the descriptor, or -1 with `error` set to the file error for "open".
[[nodiscard]] int OpenForReading(const std::string& path, Error& error);

// A stream over the open descriptor `fd` whose read errors are the file errors for "read" on
// `path`, described by the commands' own table. The descriptor is not closed.
[[nodiscard]] xmltree::FdSource FileSource(int fd, const std::string& path);

}  // namespace svgfill::cmd
