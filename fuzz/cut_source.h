// A byte stream over memory for the fuzz targets: hands out the data in pieces that end at
// the given offsets, never more than the caller's buffer, then its end or a failure. Each read
// costs the same however many cuts there are, so that a byte-at-a-time feeding of a large input
// stays linear.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "svgfill/byte_source.h"

namespace svgfill::fuzzing {

class CutSource final : public ByteSource {
 public:
  // `cuts` in ascending order.
  explicit CutSource(std::string_view data, std::vector<std::size_t> cuts = {}, Error failure = {})
      : data_(data), cuts_(std::move(cuts)), failure_(std::move(failure)) {}

  ReadResult read(std::span<unsigned char> buffer) override {
    if (pos_ >= data_.size()) {
      if (failure_) return {0, false, failure_};
      return {0, true, {}};
    }
    while (next_ < cuts_.size() && cuts_[next_] <= pos_) ++next_;
    const std::size_t limit = next_ < cuts_.size() ? cuts_[next_] : data_.size();
    const std::size_t n = std::min(buffer.size(), std::min(limit, data_.size()) - pos_);
    std::memcpy(buffer.data(), data_.data() + pos_, n);
    pos_ += n;
    return {n, false, {}};
  }

 private:
  std::string_view data_;
  std::vector<std::size_t> cuts_;
  Error failure_;
  std::size_t pos_ = 0;
  std::size_t next_ = 0;
};

// Cuts every `piece` bytes: a byte-at-a-time reader for piece 1.
inline std::vector<std::size_t> EveryNBytes(std::size_t size, std::size_t piece) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = piece; at < size; at += piece) cuts.push_back(at);
  return cuts;
}

}  // namespace svgfill::fuzzing
