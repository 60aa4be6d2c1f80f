// The writer's escaping of texts and attribute values: "&", "'", "<", ">" and '"' replaced by
// "&amp;", "&#39;", "&lt;", "&gt;" and "&#34;", every other byte as it is. The one place that
// says so: the writer and WriteEscaped (sinks.h), which the filler's prepared output uses for
// its values, both write through EscapeInto.
#pragma once

#include <cstddef>
#include <string_view>

#include "simd/byte_scan.h"

namespace svgfill::xmltree::escape {

// The replacements, each followed by a block copy's slack.
inline constexpr std::string_view kAmp{
    "&amp;\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 5};
inline constexpr std::string_view kApos{
    "&#39;\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 5};
inline constexpr std::string_view kLt{
    "&lt;\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 4};
inline constexpr std::string_view kGt{
    "&gt;\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 4};
inline constexpr std::string_view kQuot{
    "&#34;\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 5};

// The replacement of a byte that scan::EscapedCharacters holds for.
[[nodiscard]] inline std::string_view Replacement(unsigned char c) {
  switch (c) {
    case '&':
      return kAmp;
    case '\'':
      return kApos;
    case '<':
      return kLt;
    case '>':
      return kGt;
    default:
      return kQuot;
  }
}

// Writes the `size` bytes at `p` escaped through `out`, which has `room(n)` (a place for `n`
// bytes, at most Out::kRoom, a multiple of the block, and a block copy's slack after them),
// `advance(n)` (the first `n` of them are written) and `putShort(text)` (a text of up to 16
// bytes with a block's slack after it). The bytes are scanned a block at a time: `p` must have
// scan::kScanSlack readable bytes after its end, unless `Slack` is false, when the last bytes
// short of a block are taken one at a time.
template <bool Slack = true, class Out>
void EscapeInto(Out& out, const unsigned char* p, std::size_t size) {
  static_assert(Out::kRoom % scan::kBlock == 0);
  std::size_t left = size;
  while (Slack ? left != 0 : left >= scan::kBlock) {
    std::size_t n = left < Out::kRoom ? left : Out::kRoom;
    if (!Slack) n -= n % scan::kBlock;
    unsigned char* at = out.room(n);
    const std::size_t copied = scan::CopyBefore(p, n, at, scan::EscapedCharacters{});
    out.advance(copied);
    p += copied;
    left -= copied;
    if (copied == n) continue;
    out.putShort(Replacement(*p));
    ++p;
    --left;
  }
  for (; left != 0; --left, ++p) {
    const unsigned char c = *p;
    if (c == '&' || c == '\'' || c == '<' || c == '>' || c == '"') {
      out.putShort(Replacement(c));
    } else {
      out.room(1)[0] = c;
      out.advance(1);
    }
  }
}

}  // namespace svgfill::xmltree::escape
