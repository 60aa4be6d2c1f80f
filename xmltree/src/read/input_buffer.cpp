#include "read/input_buffer.h"

#include <algorithm>
#include <cstring>

namespace svgfill::xmltree {

namespace {
// A stream that keeps returning nothing is treated as broken rather than read forever.
constexpr int kMaxEmptyReads = 100;
}  // namespace

bool InputBuffer::refill() {
  before_ += end_;
  pos_ = end_ = 0;
  if (ended_ || failed_) return false;
  for (int attempt = 0; attempt < kMaxEmptyReads; ++attempt) {
    ReadResult r = source_.read(std::span<unsigned char>(bytes_, kSize));
    end_ = std::min(r.count, kSize);
    if (r.err) {
      failed_ = true;
      error_ = std::move(r.err);
    } else if (r.end) {
      ended_ = true;
    }
    if (end_ > 0 || ended_ || failed_) {
      poisonStaleBytes();
      return end_ > 0;
    }
  }
  failed_ = true;
  error_ = Error(ErrorKind::Read, "xmltree: the byte stream returned no data 100 times in a row");
  return false;
}

void InputBuffer::poisonStaleBytes() noexcept {
#ifdef SVGFILL_ASAN
  // The bytes after a block's end are left from earlier blocks, and a scan may load them but
  // never use them. In the sanitizer build they are made bytes that every rule looks at, a
  // different one each time, so that a fast path that does use them goes wrong in the tests.
  static constexpr unsigned char kStale[] = {'"', '\'', '>', '<', '=', ' ', '\n', '&', 0xFF};
  std::memset(bytes_ + end_, kStale[refills_++ % sizeof kStale], sizeof bytes_ - end_);
#endif
}

ReadResult InputBuffer::read(std::span<unsigned char> buffer) {
  ReadResult result;
  if (buffer.empty()) return result;
  if (pos_ == end_ && !refill()) {
    if (failed_) {
      result.err = error_;
    } else {
      result.end = true;
    }
    return result;
  }
  std::size_t n = std::min(buffer.size(), end_ - pos_);
  std::memcpy(buffer.data(), bytes_ + pos_, n);
  pos_ += n;
  result.count = n;
  return result;
}

}  // namespace svgfill::xmltree
