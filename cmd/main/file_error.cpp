/*
 * Turns an error number into text and joins it to the operation and the path as an Error of kind
 * Read.
 */
#include "file_error.h"

#include <cerrno>

namespace svgfill::cmd {

// The texts are fixed here, so they do not change with the platform's or the locale's wording.
std::string ErrorDescription(int errorNumber) {
  switch (errorNumber) {
    case EPERM: return "operation not permitted";
    case ENOENT: return "no such file or directory";
    case EIO: return "input/output error";
    case ENXIO: return "device not configured";
    case EACCES: return "permission denied";
    case ENOTDIR: return "not a directory";
    case EISDIR: return "is a directory";
    case EINVAL: return "invalid argument";
    case ENFILE: return "too many open files in system";
    case EMFILE: return "too many open files";
    case ELOOP: return "too many levels of symbolic links";
    case ENAMETOOLONG: return "file name too long";
    // A number without a case is still told, as itself: 9999 gives "errno 9999".
    default: return "errno " + std::to_string(errorNumber);
  }
}

Error FileError(std::string_view operation, std::string_view path, int errorNumber) {
  std::string text(operation);
  text += ' ';
  text += path;
  text += ": ";
  text += ErrorDescription(errorNumber);
  return Error(ErrorKind::Read, std::move(text));
}

}  // namespace svgfill::cmd
