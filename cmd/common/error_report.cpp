/*
 * Sorts error kinds into the ways a command reports them, and tells an error the way its command
 * does, with running out of memory taken aside before the command is looked at.
 */
#include "error_report.h"

#include "out_of_memory.h"

namespace svgfill::cmd {

ErrorReport ReportOf(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::Syntax:
    case ErrorKind::Version:
    case ErrorKind::Charset:
    case ErrorKind::InvalidDocument:
      return ErrorReport::DocumentRefused;
    case ErrorKind::Write:
      return ErrorReport::OutputFailed;
    case ErrorKind::OutOfMemory:
      return ErrorReport::OutOfMemory;
    case ErrorKind::None:
    case ErrorKind::Read:
    case ErrorKind::InvalidArgument:
      break;
  }
  return ErrorReport::Message;
}

int Fail(Command command, const Error& err) noexcept {
  if (ReportOf(err.kind()) == ErrorReport::OutOfMemory) return FailForWantOfMemory(command);
  switch (command) {
    case Command::Svgfill:
      // This call does not return, so control cannot fall through into the Merge case.
      FailureOutput(err);
    case Command::Merge:
      break;
  }
  PrintMessage(err.message());
  return 2;
}

}  // namespace svgfill::cmd
