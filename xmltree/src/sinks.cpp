/*
 * Output sinks that append pieces to a string or write them whole to a file descriptor.
 */
#include "svgfill/xmltree/sinks.h"

#include <unistd.h>

#include <cerrno>

namespace svgfill::xmltree {

bool StringSink::write(std::string_view piece) {
  text_.append(piece);
  return true;
}

bool FdSink::write(std::string_view piece) {
  // Once an error is stored nothing more is written, so output never resumes after a gap.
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

}  // namespace svgfill::xmltree
