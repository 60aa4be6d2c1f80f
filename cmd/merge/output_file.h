// Writing a document to a named file so that a regular file appears complete or not at all.
#pragma once

#include <functional>
#include <string>

#include "buffered_sink.h"
#include "output_place.h"
#include "svgfill/error.h"

namespace svgfill::merge {

// Writes the document into the sink it is given; false when the sink refused a piece.
using DocumentWriter = std::function<bool(OutputSink&)>;

// Writes documents to files, one at a time, through one buffer. A regular file, or one that
// does not exist yet, is written as a new hidden file in the same folder (created there
// exclusively) and renamed over the file's name once it is complete; on any failure, also when
// memory runs out or a signal ends the process (signal_cleanup.h), the new file is removed and
// the file is left as it was. A replaced file keeps its permission bits. A device, pipe or
// socket is opened and written directly, never replaced.
// Errors: "open PATH: ...", "write PATH: ...", "rename PATH: ..." and so on; OutOfMemory when
// the document could not be formed for want of memory.
class OutputFiles {
 public:
  OutputFiles();
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Writes what `document` gives to `path`, following symbolic links: a link to a regular file
  // stays, and its target is replaced.
  [[nodiscard]] Error write(const std::string& path, const DocumentWriter& document);

  // Writes what `document` gives to the name in the folder that `place` holds, as found there
  // (FolderBeneath::open), never following a link; `path` names it in messages.
  [[nodiscard]] Error write(const OutputPlace& place, const std::string& path,
                            const DocumentWriter& document);

  // Writes what `document` gives to the open descriptor `fd`, named `name` in messages.
  [[nodiscard]] Error writeTo(int fd, const std::string& name, const DocumentWriter& document);

 private:
  Error writeDirectly(int fd, const std::string& path, const DocumentWriter& document);
  Error writeAndRename(int folder, const std::string& name, const std::string& path,
                       const unsigned* mode, const DocumentWriter& document);

  BufferedFdSink sink_;
  std::string pid_;  // in the names of temporary files, so that two merges never meet
  std::string tempName_;
  unsigned long tempCount_ = 0;
};

}  // namespace svgfill::merge
