// How each command tells a failure on standard error: svgfill's failure output and
// svgfill-merge's message line, built on one writer. Neither allocates, so out of memory is
// told as any other failure is; a failed write of the text changes nothing, as the status tells.
#pragma once

#include <cstddef>
#include <string_view>

#include "svgfill/error.h"

namespace svgfill::cmd {

// The text is gathered and written in pieces of this many bytes: a longer one takes several
// writes, whole.
inline constexpr std::size_t kFailureTextPiece = 16384;

// The commands, each with its way of telling a failure.
enum class Command : unsigned char {
  Svgfill,  // the failure output, which ends the process
  Merge,    // a message line, after which the command goes on or returns
};

// svgfill's failure output: "panic: ", the message (a tab after each line feed in it), a line
// feed, an empty line and a trace of the call stack on standard error; then ends the process
// with status 2.
[[noreturn]] void FailureOutput(std::string_view message) noexcept;
[[noreturn]] inline void FailureOutput(const Error& error) noexcept {
  FailureOutput(error.message());
}

// svgfill-merge's message: "svgfill-merge: ", the message (a tab after each line feed in it, as
// in a path that holds one) and a line feed on standard error.
void PrintMessage(std::string_view message) noexcept;

}  // namespace svgfill::cmd
