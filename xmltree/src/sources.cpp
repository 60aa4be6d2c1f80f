/*
 * Byte sources that fill the caller's buffer from memory or from a file descriptor, giving back
 * the count, an end flag and an error.
 */
#include "svgfill/xmltree/sources.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace svgfill::xmltree {

ReadResult MemorySource::read(std::span<unsigned char> buffer) {
  std::size_t n = std::min(buffer.size(), bytes_.size());
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (n != 0) std::memcpy(buffer.data(), bytes_.data(), n);
  bytes_.remove_prefix(n);
  // The end is reported together with the last bytes, not by a further empty read.
  return {n, bytes_.empty(), {}};
}

std::string DescribeReadError(int errorNumber) {
  switch (errorNumber) {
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
    default:
      return "errno " + std::to_string(errorNumber);
  }
}

FdSource::FdSource(int fd, std::string name, ErrorDescriber describe)
    : fd_(fd),
      name_(name.empty() ? "fd " + std::to_string(fd) : std::move(name)),
      describe_(describe ? std::move(describe) : DescribeReadError) {}

ReadResult FdSource::read(std::span<unsigned char> buffer) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n > 0) return {static_cast<std::size_t>(n), false, {}};
    // An empty buffer also yields zero, so zero means the end only when there was room.
    if (n == 0) return {0, !buffer.empty(), {}};
    int errorNumber = errno;
    if (errorNumber != EINTR) {
      return {0, false, Error(ErrorKind::Read, "read " + name_ + ": " + describe_(errorNumber))};
    }
  }
}

}  // namespace svgfill::xmltree
