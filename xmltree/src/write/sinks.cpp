#include "svgfill/xmltree/sinks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "write/escape.h"

namespace svgfill::xmltree {

bool StringSink::write(std::string_view piece) {
  text_.append(piece);
  return true;
}

bool FdSink::write(std::string_view piece) {
  if (errorNumber_ != 0) return false;
  while (!piece.empty()) {
    ssize_t n = ::write(fd_, piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      errorNumber_ = errno;
      return false;
    }
    piece.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

// The escaper's output onto a sink, through a small buffer.
class EscapedOutput {
 public:
  static constexpr std::size_t kRoom = 512;

  explicit EscapedOutput(OutputSink& sink) : sink_(sink) {}
  unsigned char* room(std::size_t n) {
    if (used_ + n + scan::kScanSlack > sizeof bytes_) flush();
    return bytes_ + used_;
  }
  void advance(std::size_t n) { used_ += n; }
  void putShort(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    used_ += text.size();
  }
  bool flush() {
    if (used_ != 0 && ok_) ok_ = sink_.write({reinterpret_cast<const char*>(bytes_), used_});
    used_ = 0;
    return ok_;
  }

 private:
  OutputSink& sink_;
  std::size_t used_ = 0;
  bool ok_ = true;
  unsigned char bytes_[2 * kRoom + scan::kScanSlack];
};

}  // namespace

bool WriteEscaped(OutputSink& sink, std::string_view text) {
  EscapedOutput out(sink);
  // A caller's text has no readable bytes after its end: its last bytes are taken one by one.
  escape::EscapeInto<false>(out, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return out.flush();
}

}  // namespace svgfill::xmltree
