// Writing a document to a named file so that a regular file appears complete or not at all.
#pragma once

#include <functional>
#include <string>

#include "buffered_sink.h"
#include "svgfill/error.h"

namespace svgfill::merge {

// Writes the document into the sink it is given; false when the sink refused a piece.
using DocumentWriter = std::function<bool(OutputSink&)>;

// Writes documents to files, one at a time, through one buffer.
class OutputFiles {
 public:
  OutputFiles();
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Writes what `document` gives to `path`. A regular file, or one that does not exist yet, is
  // written as a new file in the same folder and renamed over `path` once it is complete (a
  // symbolic link to a regular file stays, and its target is replaced); on any failure the new
  // file is removed and `path` is left as it was. A replaced file keeps its permission bits. A
  // device, pipe or socket is opened and written directly, never replaced.
  // Errors: "open PATH: ...", "write PATH: ...", "rename PATH: ..." and so on; OutOfMemory
  // when the document could not be formed for want of memory.
  [[nodiscard]] Error write(const std::string& path, const DocumentWriter& document);

  // Writes what `document` gives to the open descriptor `fd`, named `name` in messages.
  [[nodiscard]] Error writeTo(int fd, const std::string& name, const DocumentWriter& document);

 private:
  Error writeDirectly(const std::string& path, const DocumentWriter& document);
  Error writeAndRename(const std::string& path, const std::string& target, const int* mode,
                       const DocumentWriter& document);

  BufferedFdSink sink_;
  std::string pid_;  // in the names of temporary files, so that two merges never meet
  std::string tempPath_;
  unsigned long tempCount_ = 0;
};

}  // namespace svgfill::merge
