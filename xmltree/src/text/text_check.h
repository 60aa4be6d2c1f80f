// Tests on names (the trimming of white space, TrimWhiteSpace, is public: names.h).
#pragma once

#include <string_view>

namespace svgfill::xmltree {

// True when `name` is UTF-8 whose first character may begin a name and whose others may follow.
[[nodiscard]] bool IsXmlName(std::string_view name);

// IsXmlName for a run of bytes that are each an ASCII name character (letter, digit, _ : . -)
// or beyond ASCII, as the tokenizer reads names: without a byte beyond ASCII only the first byte
// can be wrong. `ascii` says whether the run is all ASCII, which the caller has found out.
[[nodiscard]] inline bool IsXmlNameRun(std::string_view run, bool ascii) {
  if (run.empty() || !ascii) return IsXmlName(run);
  const char first = run.front();
  return !(first >= '0' && first <= '9') && first != '-' && first != '.';
}
// The same, finding that out first.
[[nodiscard]] inline bool IsXmlNameRun(std::string_view run) {
  unsigned char any = 0;
  for (char c : run) any |= static_cast<unsigned char>(c);
  return IsXmlNameRun(run, (any & 0x80) == 0);
}

}  // namespace svgfill::xmltree
