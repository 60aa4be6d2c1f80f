// The reader the tokenizer takes its bytes from: it passes every byte through from the current
// input and, while recording, keeps the first 4096 bytes handed out for the current token.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

#include "input_buffer.h"

namespace svgfill::xmltree {

class RawByteRecorder {
 public:
  static constexpr std::size_t kCapacity = 4096;

  explicit RawByteRecorder(InputBuffer& input) : input_(&input) {}

  void startRecording() noexcept {
    size_ = 0;
    recording_ = true;
  }
  void stopRecording() noexcept { recording_ = false; }
  [[nodiscard]] std::span<const unsigned char> recordedBytes() const noexcept {
    return {record_, size_};
  }

  // One byte, or InputBuffer::kEnd / kFailed; a byte is recorded only when one is handed out.
  [[nodiscard]] int readByte() {
    int c = input_->get();
    if (c >= 0 && recording_ && size_ < kCapacity) record_[size_++] = static_cast<unsigned char>(c);
    return c;
  }

  // The bytes that can be taken as a run without a read; take() hands out the first `count` of
  // them, recording them as readByte() would.
  [[nodiscard]] std::span<const unsigned char> buffered() const noexcept { return input_->buffered(); }
  void take(std::size_t count) noexcept {
    if (recording_ && size_ < kCapacity) {
      std::size_t n = std::min(count, kCapacity - size_);
      const unsigned char* from = input_->buffered().data();
      if (n <= 16) {
        for (std::size_t i = 0; i < n; ++i) record_[size_ + i] = from[i];
      } else {
        std::memcpy(record_ + size_, from, n);
      }
      size_ += n;
    }
    input_->skip(count);
  }

  // The input being read from; changed when the document switches to another character set.
  [[nodiscard]] InputBuffer& input() noexcept { return *input_; }
  void setInput(InputBuffer& input) noexcept { input_ = &input; }

 private:
  InputBuffer* input_;
  std::size_t size_ = 0;
  bool recording_ = false;
  unsigned char record_[kCapacity];
};

}  // namespace svgfill::xmltree
