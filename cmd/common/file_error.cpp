/*
 * Joins operation, path and a description of the error number into one line of text and wraps it
 * in an Error, whose kind is Write for a failed write and Read otherwise.
 */
#include "file_error.h"

#include "errno_description.h"

namespace svgfill::cmd {

std::string OperationMessage(std::string_view operation, std::string_view path,
                             std::string_view description) {
  std::string text(operation);
  text += ' ';
  text += path;
  text += ": ";
  text += description;
  return text;
}

Error FileError(std::string_view operation, std::string_view path, int errorNumber) {
  return Error(ErrorKind::Read, OperationMessage(operation, path, DescribeErrno(errorNumber)));
}

Error WriteError(std::string_view path, int errorNumber) {
  return Error(ErrorKind::Write, OperationMessage("write", path, DescribeErrno(errorNumber)));
}

}  // namespace svgfill::cmd
