#include "buffered_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace svgfill::merge {

void BufferedFdSink::reset(int fd) noexcept {
  fd_ = fd;
  used_ = 0;
  errorNumber_ = 0;
}

bool BufferedFdSink::write(std::string_view piece) {
  if (errorNumber_ != 0) return false;
  if (piece.size() > buffer_.size() - used_) {
    if (!flush()) return false;
    if (piece.size() >= buffer_.size()) return writeOut(piece);
  }
  std::memcpy(buffer_.data() + used_, piece.data(), piece.size());
  used_ += piece.size();
  return true;
}

bool BufferedFdSink::flush() {
  if (errorNumber_ != 0) return false;
  std::string_view held(buffer_.data(), used_);
  used_ = 0;
  return writeOut(held);
}

bool BufferedFdSink::writeOut(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      errorNumber_ = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace svgfill::merge
