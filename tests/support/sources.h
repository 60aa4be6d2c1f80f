// Byte streams over memory for the tests and the fuzz targets: whole, in fixed pieces, split at
// given offsets, or failing after some bytes. Each read costs the same however many cuts there
// are, so that feeding a large input a byte at a time stays linear.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "svgfill/byte_source.h"

namespace svgfill::testing {

// Hands out `data` in pieces that end at the given offsets (then in one piece to the end),
// never more than the caller's buffer; then end of input, or `failure` when one is given.
class SplitSource final : public ByteSource {
 public:
  explicit SplitSource(std::string_view data, std::vector<std::size_t> cuts = {},
                       Error failure = {})
      : data_(data), cuts_(std::move(cuts)), failure_(std::move(failure)) {
    std::sort(cuts_.begin(), cuts_.end());
  }

  ReadResult read(std::span<unsigned char> buffer) override {
    ++reads_;
    if (pos_ >= data_.size()) {
      if (failure_) return {0, false, failure_};
      return {0, true, {}};
    }
    // The cuts are sorted and passed in order, so each read looks at the next one only.
    while (nextCut_ < cuts_.size() && cuts_[nextCut_] <= pos_) ++nextCut_;
    std::size_t limit =
        nextCut_ < cuts_.size() ? std::min(data_.size(), cuts_[nextCut_]) : data_.size();
    std::size_t n = std::min(buffer.size(), limit - pos_);
    std::memcpy(buffer.data(), data_.data() + pos_, n);
    pos_ += n;
    return {n, false, {}};
  }

  [[nodiscard]] std::size_t reads() const { return reads_; }

 private:
  std::string_view data_;
  std::vector<std::size_t> cuts_;
  Error failure_;
  std::size_t pos_ = 0;
  std::size_t nextCut_ = 0;
  std::size_t reads_ = 0;
};

// Cuts every `piece` bytes: a one-byte reader for piece 1.
inline std::vector<std::size_t> EveryNBytes(std::size_t size, std::size_t piece) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = piece; at < size; at += piece) cuts.push_back(at);
  return cuts;
}

// The ways every reading test feeds its input: whole, a byte at a time, and pieces that end
// around the 4096-byte buffer boundary.
struct Feeding {
  const char* name;
  std::vector<std::size_t> (*cuts)(std::size_t size);
};

inline const std::vector<Feeding>& AllFeedings() {
  static const std::vector<Feeding> feedings = {
      {"whole", [](std::size_t) { return std::vector<std::size_t>{}; }},
      {"one byte", [](std::size_t size) { return EveryNBytes(size, 1); }},
      {"4095", [](std::size_t size) { return EveryNBytes(size, 4095); }},
      {"4096", [](std::size_t size) { return EveryNBytes(size, 4096); }},
      {"4097", [](std::size_t size) { return EveryNBytes(size, 4097); }},
      {"7", [](std::size_t size) { return EveryNBytes(size, 7); }},
  };
  return feedings;
}

}  // namespace svgfill::testing
