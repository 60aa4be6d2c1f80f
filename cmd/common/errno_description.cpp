#include "errno_description.h"

#include <cerrno>

#include "svgfill/xmltree/sources.h"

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
      // Reading's errors, and "errno N" for a number no table has, as the library describes them.
      return xmltree::DescribeReadError(errorNumber);
  }
}

}  // namespace svgfill::cmd
