// The read position in the input and the count of lines: the one place that moves either.
//
// The tokenizer reads the input buffer's block in place. Its rules take one byte at a time
// (peek, then take); its fast paths look ahead in the block (here() to end(), with
// scan::kScanSlack readable bytes after it that belong to no block) and then take what they
// read with advance(), saying how many line feeds it held. Nothing else moves the position,
// so nothing else can lose a line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/byte_scan.h"
#include "read/input_buffer.h"

namespace svgfill::xmltree {

class ByteCursor {
 public:
  static constexpr int kEnd = -1;     // no byte: the input has ended
  static constexpr int kFailed = -2;  // no byte: the input failed (see input().error())

  explicit ByteCursor(InputBuffer& input) : input_(&input), p_(input.next()), end_(input.end()) {}

  // The block's bytes not yet taken.
  [[nodiscard]] const unsigned char* here() const noexcept { return p_; }
  [[nodiscard]] const unsigned char* end() const noexcept { return end_; }
  [[nodiscard]] std::size_t available() const noexcept {
    return static_cast<std::size_t>(end_ - p_);
  }

  // The next byte without taking it, reading another block when this one is used up: kEnd or
  // kFailed when there is none.
  int peek() {
    if (p_ < end_) [[likely]]
      return *p_;
    return refill();
  }
  // Takes the byte that peek() returned.
  void take(int c) {
    ++p_;
    if (c == '\n') ++line_;
  }
  // With the block used up (or to give up its rest's place, never its bytes): reads the next.
  // The first byte of the new block, or kEnd or kFailed.
  int refill() {
    input_->takeTo(p_);
    const bool more = input_->refill();
    p_ = input_->next();
    end_ = input_->end();
    if (!more) return input_->error() ? kFailed : kEnd;
    return *p_;
  }

  // Takes `n` bytes of the block (up to end()) that hold `lines` line feeds.
  void advance(std::size_t n, std::size_t lines = 0) {
    p_ += n;
    line_ += static_cast<long long>(lines);
  }
  // Takes the block's bytes up to the first for which `stops` holds, copying them to `out`
  // (which has room for available() + scan::kScanSlack bytes); returns how many.
  template <class Stops>
  std::size_t copyRun(unsigned char* out, Stops stops) {
    const scan::Stop s = scan::CopyUntil(p_, available(), out, stops);
    advance(s.at, s.lines);
    return s.at;
  }
  // Takes the block's bytes up to the first for which `stops` holds; returns how many.
  template <class Stops>
  std::size_t skipRun(Stops stops) {
    const scan::Stop s = scan::SkipUntil(p_, available(), stops);
    advance(s.at, s.lines);
    return s.at;
  }

  // Skips space, tab, line feed and carriage return, across blocks.
  void skipSpace() {
    if (p_ + 1 < end_) [[likely]] {
      if (*p_ != ' ' && *p_ > '\r') return;  // the usual case after a name or value
      if (*p_ == ' ' && p_[1] != ' ' && p_[1] > '\r') {
        ++p_;  // and before an attribute: one space
        return;
      }
    }
    skipSpaceRun();
  }

  // The line of the next byte.
  [[nodiscard]] long long line() const noexcept { return line_; }
  // Bytes taken so far, of the document's first input.
  [[nodiscard]] std::uint64_t position() const noexcept {
    return offsetBase_ + input_->positionOf(p_);
  }

  [[nodiscard]] InputBuffer& input() const noexcept { return *input_; }
  // Makes the bytes before here() taken in the input, for a reader to be stacked on it.
  void handOver() noexcept { input_->takeTo(p_); }
  // After handOver(): reads on from `next`, which takes its bytes from the current input (a
  // decoding reader on it); positions go on from the bytes taken so far.
  void switchTo(InputBuffer& next) {
    offsetBase_ += input_->positionOf(p_);
    input_ = &next;
    p_ = next.next();
    end_ = next.end();
  }

 private:
  void skipSpaceRun() {
    for (;;) {
      if (p_ < end_) {
        if (*p_ != ' ' && *p_ != '\t' && *p_ != '\n' && *p_ != '\r') return;
        skipRun(scan::WhiteSpaceEnds{});
        if (p_ < end_) return;
      }
      if (refill() < 0) return;  // the caller's next byte reports the end
    }
  }

  InputBuffer* input_;
  const unsigned char* p_;
  const unsigned char* end_;
  long long line_ = 1;
  std::uint64_t offsetBase_ = 0;  // bytes taken from the inputs before the current one
};

}  // namespace svgfill::xmltree
