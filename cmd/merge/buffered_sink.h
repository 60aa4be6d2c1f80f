// An output sink that gathers the writer's pieces into large writes to a file descriptor.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "svgfill/output_sink.h"

namespace svgfill::merge {

// Pieces are copied into a buffer of fixed size that is written out whole when it is full and
// at flush(); a piece larger than the buffer goes out at once. A partial write is continued and
// an interrupted one repeated. After a failure every piece is refused and errorNumber() tells
// the errno. The descriptor is neither owned nor closed.
class BufferedFdSink final : public OutputSink {
 public:
  static constexpr std::size_t kSize = 256 * 1024;

  BufferedFdSink() : buffer_(kSize) {}

  // Starts writing to `fd`, forgetting an earlier failure; what was not flushed is dropped.
  void reset(int fd) noexcept;
  [[nodiscard]] bool write(std::string_view piece) override;
  // Writes what the buffer holds; false on a failure.
  [[nodiscard]] bool flush();
  [[nodiscard]] int errorNumber() const noexcept { return errorNumber_; }

 private:
  bool writeOut(std::string_view bytes);

  std::vector<char> buffer_;
  std::size_t used_ = 0;
  int fd_ = -1;
  int errorNumber_ = 0;
};

}  // namespace svgfill::merge
