// A 4096-byte buffered reader over a byte stream. The tokenizer scans its bytes in place; a
// decoding reader stacked on it takes them with read().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tree/asan.h"
#include "simd/byte_scan.h"
#include "svgfill/byte_source.h"

namespace svgfill::xmltree {

class InputBuffer final : public ByteSource {
 public:
  static constexpr std::size_t kSize = 4096;

  explicit InputBuffer(ByteSource& source) : source_(source) {}

  // The bytes not yet taken, [next(), end()); scan::kScanSlack readable bytes follow end().
  [[nodiscard]] const unsigned char* next() const noexcept { return bytes_ + pos_; }
  [[nodiscard]] const unsigned char* end() const noexcept { return bytes_ + end_; }
  // Takes the bytes before `to`, a pointer into [next(), end()].
  void takeTo(const unsigned char* to) noexcept { pos_ = static_cast<std::size_t>(to - bytes_); }

  // With every byte taken: reads the next block. False at the end of the stream (ended()) or
  // when it failed (error()); then every later call is false as well.
  [[nodiscard]] bool refill();
  [[nodiscard]] bool ended() const noexcept { return ended_; }
  [[nodiscard]] const Error& error() const noexcept { return error_; }

  // How many bytes were taken before `at`, a pointer into the current block.
  [[nodiscard]] std::uint64_t positionOf(const unsigned char* at) const noexcept {
    return before_ + static_cast<std::uint64_t>(at - bytes_);
  }

  // Hands out buffered bytes in bulk, for a reader stacked on this one.
  [[nodiscard]] ReadResult read(std::span<unsigned char> buffer) override;

 private:
  void poisonStaleBytes() noexcept;

  ByteSource& source_;
#ifdef SVGFILL_ASAN
  std::size_t refills_ = 0;
#endif
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t before_ = 0;  // bytes of the blocks before this one
  bool ended_ = false;
  bool failed_ = false;
  Error error_;
  unsigned char bytes_[kSize + scan::kScanSlack] = {};
};

}  // namespace svgfill::xmltree
