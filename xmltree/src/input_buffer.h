// A 4096-byte buffered reader over a byte stream, with an inlined one-byte read.
#pragma once

#include <cstddef>
#include <span>

#include "svgfill/byte_source.h"

namespace svgfill::xmltree {

class InputBuffer final : public ByteSource {
 public:
  static constexpr std::size_t kSize = 4096;
  static constexpr int kEnd = -1;     // the stream has ended
  static constexpr int kFailed = -2;  // the stream failed; see error()

  explicit InputBuffer(ByteSource& source) : source_(source) {}

  // The next byte, or kEnd or kFailed once everything before the end or failure was handed out.
  [[nodiscard]] int get() {
    if (pos_ < end_) [[likely]]
      return bytes_[pos_++];
    return fill();
  }

  // The bytes buffered and not yet handed out, for scanning a run without reading byte by byte;
  // skip() then hands out the first `count` of them.
  [[nodiscard]] std::span<const unsigned char> buffered() const noexcept {
    return {bytes_ + pos_, end_ - pos_};
  }
  void skip(std::size_t count) noexcept { pos_ += count; }

  // The failure behind kFailed.
  [[nodiscard]] const Error& error() const noexcept { return error_; }

  // Hands out buffered bytes in bulk, for a reader stacked on this one.
  [[nodiscard]] ReadResult read(std::span<unsigned char> buffer) override;

 private:
  int fill();
  bool refill();

  ByteSource& source_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  Error error_;
  unsigned char bytes_[kSize];
};

}  // namespace svgfill::xmltree
