// The byte stream that documents are read from.
#pragma once

#include <cstddef>
#include <span>

#include "svgfill/error.h"
#include "svgfill/export.h"

namespace svgfill {

// The outcome of one read: `count` bytes were placed at the start of the buffer, then the stream
// may have ended (`end`) or failed (`err`). A failure is reported with the bytes read before it.
struct ReadResult {
  std::size_t count = 0;
  bool end = false;
  Error err;
};

// A readable stream of bytes. Readers call read() until it reports end or an error, and never
// again after that. A read that returns no bytes and neither end nor error may be repeated.
class SVGFILL_API ByteSource {
 public:
  virtual ~ByteSource() = default;
  [[nodiscard]] virtual ReadResult read(std::span<unsigned char> buffer) = 0;
};

}  // namespace svgfill
