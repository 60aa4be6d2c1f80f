/*
 * Builds the manifest's text in memory, one line for each call of add, with only the path escaped.
 */
#include "manifest.h"

namespace svgfill::merge {

void Manifest::add(std::uint64_t row, std::string_view path, std::uint64_t bytes,
                   std::string_view sha256) {
  text_ += std::to_string(row);
  text_ += '\t';
  for (char c : path) {
    switch (c) {
      case '\t':
        text_ += "\\t";
        break;
      case '\n':
        text_ += "\\n";
        break;
      case '\r':
        text_ += "\\r";
        break;
      // The backslash is doubled too, so that a backslash followed by "t" in a path differs from
      // an escaped tab.
      case '\\':
        text_ += "\\\\";
        break;
      default:
        text_ += c;
    }
  }
  text_ += '\t';
  text_ += std::to_string(bytes);
  text_ += '\t';
  text_ += sha256;
  text_ += '\n';
}

}  // namespace svgfill::merge
