// A 4096-byte buffer in front of an output sink; runs of bytes are copied in bulk. Once the sink
// refuses a piece, everything after it is dropped and failed() tells so.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "svgfill/output_sink.h"

namespace svgfill::xmltree {

class OutputBuffer {
 public:
  static constexpr std::size_t kSize = 4096;

  explicit OutputBuffer(OutputSink& out) : out_(out) {}
  ~OutputBuffer() { flush(); }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void write(std::string_view text) {
    if (text.empty()) return;  // an empty view may hold no pointer, which memcpy must not get
    if (text.size() <= kSize - used_) {
      std::memcpy(bytes_.data() + used_, text.data(), text.size());
      used_ += text.size();
      return;
    }
    flush();
    if (text.size() >= kSize) {
      send(text);
    } else {
      std::memcpy(bytes_.data(), text.data(), text.size());
      used_ = text.size();
    }
  }
  void write(char c) {
    if (used_ == kSize) flush();
    bytes_[used_++] = c;
  }
  void flush() {
    if (used_ != 0) send(std::string_view(bytes_.data(), used_));
    used_ = 0;
  }
  [[nodiscard]] bool failed() const noexcept { return failed_; }

 private:
  void send(std::string_view text) {
    if (!failed_ && !out_.write(text)) failed_ = true;
  }

  OutputSink& out_;
  bool failed_ = false;
  std::size_t used_ = 0;
  std::array<char, kSize> bytes_;
};

}  // namespace svgfill::xmltree
