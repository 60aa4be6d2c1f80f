// Numbers as the code's path writes them: a fixed number of decimals, without trailing zeros.
#pragma once

#include <cstddef>
#include <string_view>

#include "svgfill/export.h"

namespace svgfill::codes {

class NumberText;

// The largest magnitude that FormatNumber writes.
inline constexpr double kMaxFormattedNumber = 1e15;

// `value` rounded to `decimals` (0 to 9) decimals, exactly as its binary value rounds, with the
// trailing zeros and a trailing point dropped and no minus sign on zero: 0.30000000000000004
// with 3 decimals is "0.3", 2.5 is "2.5", -0.0001 is "0". The text is empty for NaN, the
// infinities and magnitudes of kMaxFormattedNumber or more.
[[nodiscard]] SVGFILL_API NumberText FormatNumber(double value, int decimals) noexcept;

// The text of a number, held in place: making one allocates nothing. view() lives as long as
// the NumberText does.
class NumberText {
 public:
  [[nodiscard]] std::string_view view() const noexcept { return {data_, size_}; }

 private:
  friend NumberText FormatNumber(double value, int decimals) noexcept;
  char data_[32] = {};
  std::size_t size_ = 0;
};

}  // namespace svgfill::codes
