// Kept apart from the other sources so that a program that never reads a C++ stream does not
// link the stream library and its locales.
#include <istream>

#include "svgfill/xmltree/sources.h"

namespace svgfill::xmltree {

ReadResult StreamSource::read(std::span<unsigned char> buffer) {
  Error failed(ErrorKind::Read, "read " + name_ + ": stream failed");
  if (buffer.empty()) return {};
  if (!in_.good()) {
    if (in_.eof() && !in_.bad()) return {0, true, {}};
    return {0, false, std::move(failed)};
  }
  try {
    in_.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
  } catch (...) {
    // The stream sets its state before it throws, so the state alone tells what happened.
  }
  auto count = static_cast<std::size_t>(in_.gcount());
  if (in_.bad()) return {count, false, std::move(failed)};
  return {count, in_.eof(), {}};
}

}  // namespace svgfill::xmltree
