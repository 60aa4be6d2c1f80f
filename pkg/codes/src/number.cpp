#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "number_format.h"
#include "svgfill/codes/number.h"

namespace svgfill::codes {

NumberText FormatNumber(double value, int decimals) noexcept {
  NumberText text;
  if (!(std::fabs(value) < kMaxFormattedNumber)) return text;
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  char* buffer = text.data_;
  // to_chars rounds the exact binary value, as printf does; below 1e15 with 9 decimals the text
  // has at most 26 characters.
  std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof text.data_, value, std::chars_format::fixed, decimals);
  if (written.ec != std::errc()) return text;
  char* end = written.ptr;
  if (decimals > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  // "-0" after rounding (-0.0001 with 3 decimals, or -0.0 itself) is zero.
  if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
    buffer[0] = '0';
    end = buffer + 1;
  }
  text.size_ = static_cast<std::size_t>(end - buffer);
  return text;
}

void AppendNumber(std::string& out, double value, int decimals) {
  out += FormatNumber(value, decimals).view();
}

double Rounded(double value, int decimals) {
  NumberText written = FormatNumber(value, decimals);
  std::string_view text = written.view();
  double result = 0;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

}  // namespace svgfill::codes
