#include "out_of_memory.h"

#include <new>
#include <stdexcept>

namespace svgfill::cmd {

int FailForWantOfMemory(Command command) noexcept {
  // Said from a literal: a string made here might need the memory that ran out.
  switch (command) {
    case Command::Svgfill:
      FailureOutput("out of memory");
    case Command::Merge:
      break;
  }
  PrintMessage("out of memory");
  return 2;
}

int RunCommand(Command command, int (*body)(int argc, char** argv), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return FailForWantOfMemory(command);
}

void ThrowIfOutOfMemory(const Error& err) {
  if (err.kind() == ErrorKind::OutOfMemory) throw std::bad_alloc();
}

}  // namespace svgfill::cmd
