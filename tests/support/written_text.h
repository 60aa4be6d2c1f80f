// Plain forms of what the writer does, for the tests that compare with it: the five
// replacements of texts and attribute values, and a sink that refuses past a limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "svgfill/output_sink.h"

namespace svgfill::testing {

// `text` as the writer writes a text or an attribute value.
inline std::string ReferenceEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Keeps what it is given until `limit` bytes, then refuses every piece that would pass it. Its
// room is taken when it is made, so that a test that fails allocations does not fail its own.
class LimitedSink final : public OutputSink {
 public:
  explicit LimitedSink(std::size_t limit = 1 << 20) : limit_(limit) { text.reserve(limit); }
  bool write(std::string_view piece) override {
    if (text.size() + piece.size() > limit_) return false;
    text.append(piece);
    return true;
  }
  std::string text;

 private:
  std::size_t limit_;
};

}  // namespace svgfill::testing
