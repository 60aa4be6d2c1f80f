#include "buffered_sink.h"

#include <cstring>

namespace svgfill::merge {

void BufferedFdSink::reset(int fd) noexcept {
  out_ = xmltree::FdSink(fd);
  used_ = 0;
}

bool BufferedFdSink::write(std::string_view piece) {
  if (errorNumber() != 0) return false;
  // A large piece (a whole document, as a merge writes them) goes out from where it is, after
  // what the buffer holds: copying it first would cost as much as making it.
  if (piece.size() >= kDirect || piece.size() > buffer_.size() - used_) {
    if (!flush()) return false;
    if (piece.size() >= kDirect) return out_.write(piece);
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
