// How a command reports an error, decided by the error's kind alone: one rule for both commands.
#pragma once

#include "failure_output.h"
#include "svgfill/error.h"

namespace svgfill::cmd {

enum class ErrorReport : unsigned char {
  // Read, InvalidArgument: the message names what failed (a file, an argument) and is told as
  // it is.
  Message,
  // Syntax, Version, Charset, InvalidDocument: the reader refused the document; svgfill-merge
  // names the file before the message, svgfill tells it as it is.
  DocumentRefused,
  // Write: an output refused the text. A command that holds the output tells its error number
  // instead of the library's message (WriteError, "write standard output: ...").
  OutputFailed,
  // OutOfMemory: told as "out of memory" without allocating (out_of_memory.h).
  OutOfMemory,
};

[[nodiscard]] ErrorReport ReportOf(ErrorKind kind) noexcept;

// Tells `err` the way of `command` (failure_output.h), "out of memory" by FailForWantOfMemory,
// and returns the exit status, 2. For svgfill it does not return: its failure output ends the
// process.
int Fail(Command command, const Error& err) noexcept;

}  // namespace svgfill::cmd
