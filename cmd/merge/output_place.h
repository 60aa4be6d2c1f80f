// Where a document is written: a name in a folder held open, and what that name is now.
#pragma once

#include <string>

namespace svgfill::merge {

struct OutputPlace {
  enum class Kind : unsigned char {
    Missing,  // nothing has the name yet
    Regular,  // a regular file, replaced whole
    Special,  // a device, pipe or socket, opened and written directly
  };
  int folder = -1;   // a descriptor of the folder, owned by whoever opened it
  std::string name;  // the file's name in the folder
  Kind kind = Kind::Missing;
  unsigned mode = 0;  // a regular file's permission bits
};

}  // namespace svgfill::merge
