#include "system_error.h"

#include <cerrno>

#include "file_error.h"

namespace svgfill::merge {

std::string DescribeError(int errorNumber) {
  // The errors of making and renaming files; those of writing and the rest come from the
  // tables that svgfill's messages use.
  switch (errorNumber) {
    case EEXIST:
      return "file exists";
    case EBUSY:
      return "device or resource busy";
    case ETXTBSY:
      return "text file busy";
    case EXDEV:
      return "invalid cross-device link";
    default:
      return cmd::WriteErrorDescription(errorNumber);
  }
}

Error SystemError(std::string_view operation, std::string_view path, int errorNumber) {
  // The kind that the commands give every failed operation on a file.
  return Error(ErrorKind::Read, cmd::OperationMessage(operation, path, DescribeError(errorNumber)));
}

}  // namespace svgfill::merge
