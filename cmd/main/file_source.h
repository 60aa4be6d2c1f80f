// The input file as a byte stream.
#pragma once

#include <string>

#include "svgfill/xmltree/byte_source.h"

namespace svgfill::cmd {

class FileSource final : public ByteSource {
 public:
  // Takes an open descriptor; the path is only for messages. The descriptor is not closed.
  FileSource(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  [[nodiscard]] ReadResult read(std::span<unsigned char> buffer) override;

 private:
  int fd_;
  std::string path_;
};

// Opens `path` for reading only, creating and truncating nothing; repeats an interrupted open.
// Returns the descriptor, or -1 with `error` set to the file error for "open".
[[nodiscard]] int OpenForReading(const std::string& path, Error& error);

}  // namespace svgfill::cmd
