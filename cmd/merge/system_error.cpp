#include "system_error.h"

#include <cerrno>

#include "file_error.h"

namespace svgfill::merge {

std::string DescribeError(int errorNumber) {
  // The errors of writing and renaming files; the rest come from the open and read tables.
  switch (errorNumber) {
    case ENOSPC:
      return "no space left on device";
    case EDQUOT:
      return "disk quota exceeded";
    case EFBIG:
      return "file too large";
    case EPIPE:
      return "broken pipe";
    case EROFS:
      return "read-only file system";
    case EEXIST:
      return "file exists";
    case EBUSY:
      return "device or resource busy";
    case ETXTBSY:
      return "text file busy";
    case EXDEV:
      return "invalid cross-device link";
    default:
      return cmd::ErrorDescription(errorNumber);
  }
}

Error SystemError(std::string_view operation, std::string_view path, int errorNumber) {
  std::string text(operation);
  text += ' ';
  text += path;
  text += ": ";
  text += DescribeError(errorNumber);
  // The kind that the commands give every failed operation on a file.
  return Error(ErrorKind::Read, std::move(text));
}

}  // namespace svgfill::merge
