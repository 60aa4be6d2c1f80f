/*
 * Serves document bytes from a block of memory or from a file descriptor. Each read returns a
 * count, an end flag and an error. Small reads of a descriptor are cut from a read-ahead block,
 * which is refilled only once it is used up, so bytes leave in the order the system gave them.
 */
#include "svgfill/xmltree/sources.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <cstring>

namespace svgfill::xmltree {

ReadResult MemorySource::read(std::span<unsigned char> buffer) {
  std::size_t n = std::min(buffer.size(), bytes_.size());
  // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
  if (n != 0) std::memcpy(buffer.data(), bytes_.data(), n);
  bytes_.remove_prefix(n);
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

ReadResult FdSource::readSystem(unsigned char* into, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, into, size);
    if (n > 0) return {static_cast<std::size_t>(n), false, {}};
    // Zero bytes mean the end only if some were asked for.
    if (n == 0) return {0, size != 0, {}};
    int errorNumber = errno;
    // A signal interrupted the call before it read anything, so it is made again.
    if (errorNumber != EINTR) {
      return {0, false, Error(ErrorKind::Read, "read " + name_ + ": " + describe_(errorNumber))};
    }
  }
}

ReadResult FdSource::read(std::span<unsigned char> buffer) {
  if (aheadAt_ == aheadEnd_) {
    // With nothing left in the block, a large read goes straight into the caller's buffer and
    // saves a copy.
    if (buffer.size() >= kReadAhead) return readSystem(buffer.data(), buffer.size());
    if (ahead_ == nullptr) {
      ahead_.reset(new (std::nothrow) unsigned char[kReadAhead]);
      // Without the memory, each read goes to the system as it is asked.
      if (ahead_ == nullptr) return readSystem(buffer.data(), buffer.size());
    }
    if (buffer.empty()) return {0, false, {}};
    ReadResult r = readSystem(ahead_.get(), kReadAhead);
    // An end or an error leaves the block empty, so the next read asks the system again.
    if (r.count == 0) return r;
    aheadAt_ = 0;
    aheadEnd_ = r.count;
  }
  const std::size_t n = std::min(buffer.size(), aheadEnd_ - aheadAt_);
  std::memcpy(buffer.data(), ahead_.get() + aheadAt_, n);
  aheadAt_ += n;
  return {n, false, {}};
}

}  // namespace svgfill::xmltree
