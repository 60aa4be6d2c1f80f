// An output sink that gathers the writer's pieces into large writes to a file descriptor.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "svgfill/output_sink.h"
#include "svgfill/xmltree/sinks.h"

namespace svgfill::merge {

// Pieces are copied into a buffer of fixed size that is written out whole, through an FdSink,
// when it is full and at flush(); a piece of kDirect bytes or more goes out at once, after what
// the buffer holds. After a failure every piece is refused and errorNumber() tells the errno.
// The descriptor is neither owned nor closed.
class BufferedFdSink final : public OutputSink {
 public:
  static constexpr std::size_t kSize = 256 * 1024;
  static constexpr std::size_t kDirect = 16 * 1024;

  BufferedFdSink() : buffer_(kSize) {}

  // Starts writing to `fd`, forgetting an earlier failure; what was not flushed is dropped.
  void reset(int fd) noexcept;
  [[nodiscard]] bool write(std::string_view piece) override;
  // Writes what the buffer holds; false on a failure.
  [[nodiscard]] bool flush();
  [[nodiscard]] int errorNumber() const noexcept { return out_.errorNumber(); }

 private:
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  xmltree::FdSink out_{-1};
};

}  // namespace svgfill::merge
