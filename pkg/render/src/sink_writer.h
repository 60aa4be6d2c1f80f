// The bytes cairo writes, gathered into pieces of up to 64 KiB for the caller's sink: cairo hands
// out a PDF in pieces of a few bytes each.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <string>

#include "svgfill/output_sink.h"

namespace svgfill::render {

class SinkWriter {
 public:
  static constexpr std::size_t kPieceSize = 64 * 1024;

  // Throws std::bad_alloc when the buffer cannot be had.
  explicit SinkWriter(OutputSink& out);

  // A cairo_write_func_t; `closure` is the writer. A piece of kPieceSize bytes or more goes to
  // the sink as it is, after what is held.
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length);

  // Hands what is held to the sink; false once the sink has refused a piece.
  [[nodiscard]] bool flush();
  // From now on refuses everything, so that cairo's last writes on destruction go nowhere.
  void close() noexcept { refused_ = true; }
  [[nodiscard]] bool refused() const noexcept { return refused_; }

 private:
  bool pass(const char* data, std::size_t length);

  OutputSink& out_;
  std::string held_;
  bool refused_ = false;
};

}  // namespace svgfill::render
