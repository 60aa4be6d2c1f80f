#include "file_source.h"

#include <fcntl.h>

#include <cerrno>

#include "errno_description.h"
#include "file_error.h"

namespace svgfill::cmd {

int OpenForReading(const std::string& path, Error& error) {
  for (;;) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != EINTR) {
      error = FileError("open", path, errno);
      return -1;
    }
  }
}

xmltree::FdSource FileSource(int fd, const std::string& path) {
  // The adapter writes "read PATH: description", the file error's form.
  return xmltree::FdSource(fd, path, DescribeErrno);
}

}  // namespace svgfill::cmd
