/*
 * Gathers small writes in one buffer and passes it to the sink when the next bytes would not fit.
 * A refusal sticks: later writes fail without reaching the sink. The last bytes stay held until
 * flush() is called.
 */
#include "sink_writer.h"

#include <string_view>

namespace svgfill::render {

SinkWriter::SinkWriter(OutputSink& out) : out_(out) {
  held_.reserve(kPieceSize);
}

bool SinkWriter::pass(const char* data, std::size_t length) {
  if (refused_) return false;
  if (length != 0 && !out_.write(std::string_view(data, length))) refused_ = true;
  return !refused_;
}

bool SinkWriter::flush() {
  const bool passed = pass(held_.data(), held_.size());
  held_.clear();
  return passed;
}

cairo_status_t SinkWriter::Write(void* closure, const unsigned char* data, unsigned int length) {
  auto& writer = *static_cast<SinkWriter*>(closure);
  const char* bytes = reinterpret_cast<const char*>(data);
  if (writer.refused_) return CAIRO_STATUS_WRITE_ERROR;
  // With 65000 bytes held, 536 more still fit; 537 send the held ones first, which keeps the
  // order.
  if (writer.held_.size() + length > kPieceSize && !writer.flush()) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
  if (length >= kPieceSize) {
    return writer.pass(bytes, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  }
  writer.held_.append(bytes, length);  // within the capacity reserved: never allocates
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace svgfill::render
