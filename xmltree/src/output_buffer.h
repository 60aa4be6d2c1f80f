// A 4096-byte buffer in front of the result text; runs of bytes are copied in bulk.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace svgfill::xmltree {

class OutputBuffer {
 public:
  static constexpr std::size_t kSize = 4096;

  explicit OutputBuffer(std::string& out) : out_(out) {}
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
      out_.append(text);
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
    out_.append(bytes_.data(), used_);
    used_ = 0;
  }

 private:
  std::string& out_;
  std::size_t used_ = 0;
  std::array<char, kSize> bytes_;
};

}  // namespace svgfill::xmltree
