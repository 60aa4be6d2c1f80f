// The manifest of --manifest: a line for every row written, its number, the file's path, its
// size in bytes and its SHA-256, separated by tabs, in the order of the rows. The rows of one
// PDF of many pages name that file, and its size and digest, each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace svgfill::merge {

class Manifest {
 public:
  // Adds a line. In the path a tab, a line feed, a carriage return and a backslash are written
  // as \t, \n, \r and \\, so that a line is always one row.
  void add(std::uint64_t row, std::string_view path, std::uint64_t bytes, std::string_view sha256);

  [[nodiscard]] const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
};

}  // namespace svgfill::merge
