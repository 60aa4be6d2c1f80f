// The paths of --out, opened below the pattern's own folder without following symbolic links,
// so that a link that someone else put into a shared output folder cannot send a document, or
// the replacement of a file, anywhere else.
#pragma once

#include <cstddef>
#include <string>

#include "descriptor.h"
#include "output_place.h"
#include "svgfill/error.h"

namespace svgfill::merge {

class FolderBeneath {
 public:
  // `folderEnd` is where the pattern's folder ends in every path it gives: the position of the
  // "/" after it, std::string::npos for the working folder (OutPattern::folderEnd()).
  explicit FolderBeneath(std::size_t folderEnd) : folderEnd_(folderEnd) {}

  // Opens the folder that holds the file `path` names, and looks at the file, for
  // OutputFiles::write. The pattern's folder is opened as named, links and all, once for every
  // path; each name after it, the file's own included, must be a folder (the file: a file or
  // nothing yet) and not a symbolic link. `place` is valid until the next call.
  // Errors: "open PATH: out/link is a symbolic link, which --out does not follow" (or "is a
  // symbolic link, ..." for the file itself), "open PATH: is a directory", and the system's
  // errors of opening a folder, as "open PATH: no such file or directory".
  [[nodiscard]] Error open(const std::string& path, OutputPlace& place);

 private:
  std::size_t folderEnd_;
  Descriptor patternFolder_;  // opened at the first path
  Descriptor below_;          // the file's folder, when it is below the pattern's
  std::string name_;          // the name being opened, kept to reuse its storage
};

}  // namespace svgfill::merge
