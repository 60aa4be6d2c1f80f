// Out of memory in a command, told as the command's failure with status 2: the one place where
// it is, for an allocation of the command's own that throws and for the libraries'
// OutOfMemory errors alike.
#pragma once

#include "failure_output.h"
#include "svgfill/error.h"

namespace svgfill::cmd {

// Tells "out of memory" the way of `command` without allocating: svgfill's failure output
// "panic: out of memory" (which ends the process), svgfill-merge's "svgfill-merge: out of
// memory". Returns the exit status, 2.
int FailForWantOfMemory(Command command) noexcept;

// Runs `body(argc, argv)`, the whole of a command's main, and returns its status. An allocation
// that fails in it throws (std::bad_alloc, or std::length_error for a size past what a
// container takes: a huge row, a long path); by the time that is caught here, the body's
// objects are gone, with what they held and a temporary file they were writing, and out of
// memory is told by FailForWantOfMemory.
int RunCommand(Command command, int (*body)(int argc, char** argv), int argc, char** argv);

// For a command's code that cannot hand an error back: an OutOfMemory error from a library
// becomes the std::bad_alloc that RunCommand turns into the failure output.
void ThrowIfOutOfMemory(const Error& err);

}  // namespace svgfill::cmd
