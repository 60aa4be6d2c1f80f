#include "buffered_sink.h"

#include <cstring>

namespace svgfill::merge {

void BufferedFdSink::reset(int fd) noexcept {
  out_ = xmltree::FdSink(fd);
  used_ = 0;
}

bool BufferedFdSink::write(std::string_view piece) {
  if (errorNumber() != 0) return false;
  if (piece.size() > buffer_.size() - used_) {
    if (!flush()) return false;
    if (piece.size() >= buffer_.size()) return out_.write(piece);
  }
  std::memcpy(buffer_.data() + used_, piece.data(), piece.size());
  used_ += piece.size();
  return true;
}

bool BufferedFdSink::flush() {
  if (errorNumber() != 0) return false;
  std::string_view held(buffer_.data(), used_);
  used_ = 0;
  return out_.write(held);
}

}  // namespace svgfill::merge
