// Finding an encoding by label: the label is read as UTF-8, stripped of Unicode white space at
// both ends, lower-cased by the Unicode simple mapping and looked up in the sorted label table.
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

#include "charset/charset.h"
#include "charset/charset_tables.h"
#include "text/unicode_tables.h"
#include "text/utf8.h"

namespace svgfill::xmltree::charset {
namespace {

// The simple lower case of `c` where that is ASCII, or nothing: a label is all ASCII, so a
// character that does not lower-case to ASCII matches no label.
std::optional<char> LowerCaseAscii(char32_t c) {
  const auto* end = std::end(tables::kLowerCaseToAscii);
  const auto* found = std::lower_bound(
      std::begin(tables::kLowerCaseToAscii), end, c,
      [](const tables::LowerCaseToAscii& entry, char32_t key) { return entry.from < key; });
  if (found != end && found->from == c) return found->to;
  if (c < 0x80) return static_cast<char>(c);
  return std::nullopt;
}

}  // namespace

const Encoding* LookupEncoding(std::string_view label) {
  const auto* p = reinterpret_cast<const unsigned char*>(label.data());
  const unsigned char* const labelEnd = p + label.size();
  // Reads the next character into `c`; false at the end or where the label is not UTF-8.
  char32_t c = 0;
  bool invalid = false;
  const auto next = [&] {
    if (p == labelEnd) return false;
    const std::size_t length = DecodeUtf8(p, labelEnd, c);
    invalid = length == 0;
    p += length;
    return !invalid;
  };

  bool more = next();
  while (more && IsWhiteSpace(c)) more = next();
  // The lower-cased characters, kept while they could still make a label.
  std::array<char, tables::kLongestLabel> lowered{};
  std::size_t loweredLength = 0;
  for (; more && !IsWhiteSpace(c); more = next()) {
    const std::optional<char> lower = LowerCaseAscii(c);
    if (!lower || loweredLength == lowered.size()) return nullptr;
    lowered[loweredLength++] = *lower;
  }
  // White space inside a label stays in it, and no label holds any (the generator checks
  // that): after the first white space only white space may follow.
  while (more && IsWhiteSpace(c)) more = next();
  if (more || invalid) return nullptr;

  const std::string_view key(lowered.data(), loweredLength);
  const auto* end = std::end(tables::kLabels);
  const auto* found = std::lower_bound(
      std::begin(tables::kLabels), end, key,
      [](const tables::Label& entry, std::string_view k) { return entry.label() < k; });
  if (found == end || found->label() != key) return nullptr;
  return &tables::kEncodings[found->encoding];
}

}  // namespace svgfill::xmltree::charset
