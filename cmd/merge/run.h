// The two ways svgfill-merge runs, one document or one document per row, both checked whole
// before anything is written, and --check, which only checks and tells.
#pragma once

#include "arguments.h"
#include "common/failure_output.h"

namespace svgfill::merge {

// Runs the command: messages on standard error, each "svgfill-merge: " and one line; the
// report of --check on standard output. Returns the exit status, 0 or 2.
[[nodiscard]] int Run(const Arguments& args);

// Writes "svgfill-merge: MESSAGE" and a line feed on standard error (a tab after any line feed
// in the message, as in a path that holds one).
using cmd::PrintMessage;

}  // namespace svgfill::merge
