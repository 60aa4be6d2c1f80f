/*
 * Opens files and reads them as a byte stream, repeating a call that a signal interrupts and
 * returning other failures as file errors.
 */
#include "file_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "file_error.h"

namespace svgfill::cmd {

ReadResult FileSource::read(std::span<unsigned char> buffer) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n > 0) return {static_cast<std::size_t>(n), false, {}};
    // Zero means the end, so the buffer must have room: a read into none gives zero too.
    if (n == 0) return {0, true, {}};
    if (errno != EINTR) return {0, false, FileError("read", path_, errno)};
  }
}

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

}  // namespace svgfill::cmd
