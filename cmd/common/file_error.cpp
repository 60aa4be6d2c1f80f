#include "file_error.h"

#include <cerrno>

#include "svgfill/xmltree/sources.h"

namespace svgfill::cmd {

std::string ErrorDescription(int errorNumber) {
  // The errors of open(2) on a path; those of read(2) (EIO, EISDIR, EINVAL and the rest) and
  // "errno N" come from the library's table.
  switch (errorNumber) {
    case EPERM:
      return "operation not permitted";
    case ENOENT:
      return "no such file or directory";
    case ENXIO:
      return "device not configured";
    case EACCES:
      return "permission denied";
    case ENOTDIR:
      return "not a directory";
    case ENFILE:
      return "too many open files in system";
    case EMFILE:
      return "too many open files";
    case ELOOP:
      return "too many levels of symbolic links";
    case ENAMETOOLONG:
      return "file name too long";
    default:
      return xmltree::DescribeReadError(errorNumber);
  }
}

std::string WriteErrorDescription(int errorNumber) {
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
    default:
      return ErrorDescription(errorNumber);
  }
}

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
  return Error(ErrorKind::Read, OperationMessage(operation, path, ErrorDescription(errorNumber)));
}

Error WriteError(std::string_view path, int errorNumber) {
  return Error(ErrorKind::Write,
               OperationMessage("write", path, WriteErrorDescription(errorNumber)));
}

}  // namespace svgfill::cmd
