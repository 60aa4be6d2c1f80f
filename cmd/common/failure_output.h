// The command's one way of reporting an error.
#pragma once

#include "svgfill/error.h"

namespace svgfill::cmd {

// Writes "panic: ", the message (a tab after each line feed in it), a line feed, an empty line
// and a trace of the call stack to standard error, then ends the process with status 2.
[[noreturn]] void FailureOutput(const Error& error);

}  // namespace svgfill::cmd
