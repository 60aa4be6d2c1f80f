// Output sinks for the usual destinations, a string in memory and a file descriptor, and the
// writer's escaping of a text onto any sink.
#pragma once

#include <string>
#include <string_view>

#include "svgfill/export.h"
#include "svgfill/output_sink.h"

namespace svgfill::xmltree {

// Appends every piece to `text`, which must outlive the sink. Never refuses a piece.
class SVGFILL_API StringSink final : public OutputSink {
 public:
  explicit StringSink(std::string& text) noexcept : text_(text) {}
  [[nodiscard]] bool write(std::string_view piece) override;

 private:
  std::string& text_;
};

// Writes every piece to `fd` with write(2), whole: a partial write is continued and an
// interrupted one (EINTR) repeated. A failure refuses the piece and every later one; errorNumber()
// then tells the errno. The descriptor is neither owned nor closed.
class SVGFILL_API FdSink final : public OutputSink {
 public:
  explicit FdSink(int fd) noexcept : fd_(fd) {}
  [[nodiscard]] bool write(std::string_view piece) override;
  // 0 while every write has succeeded.
  [[nodiscard]] int errorNumber() const noexcept { return errorNumber_; }

 private:
  int fd_;
  int errorNumber_ = 0;
};

// Writes `text` to `sink` as the writer writes a text or an attribute value: "&", "'", "<",
// ">" and '"' as "&amp;", "&#39;", "&lt;", "&gt;" and "&#34;", every other byte as it is. False
// when the sink refused a piece (nothing is written after it). Allocates nothing.
[[nodiscard]] SVGFILL_API bool WriteEscaped(OutputSink& sink, std::string_view text);

}  // namespace svgfill::xmltree
