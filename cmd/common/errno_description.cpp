#include "errno_description.h"

#include <cerrno>

namespace svgfill::cmd {

std::string DescribeErrno(int errorNumber) {
  switch (errorNumber) {
    // Opening a path.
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
    // Reading.
    case EAGAIN:
      return "resource temporarily unavailable";
    case EBADF:
      return "bad file descriptor";
    case EFAULT:
      return "bad address";
    case EINVAL:
      return "invalid argument";
    case EIO:
      return "input/output error";
    case EISDIR:
      return "is a directory";
    // Writing.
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
    // Creating and renaming files.
    case EEXIST:
      return "file exists";
    case EBUSY:
      return "device or resource busy";
    case ETXTBSY:
      return "text file busy";
    case EXDEV:
      return "invalid cross-device link";
    default:
      return "errno " + std::to_string(errorNumber);
  }
}

}  // namespace svgfill::cmd
