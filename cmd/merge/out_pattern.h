// The path pattern of --out: literal text with {n} for the row's number ({n:0W} padded with
// zeros to W digits), {COLUMN} for a column's value and {COLUMN:slug} for that value made a
// safe file name; {{ and }} stand for { and }.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/error.h"

namespace svgfill::merge {

class OutPattern {
 public:
  // Parses `pattern` against the header's column names (valid while the pattern is parsed).
  // Errors: a brace that opens no placeholder or is not closed, an empty placeholder, a column
  // that the header does not name.
  [[nodiscard]] static Error Parse(std::string_view pattern,
                                   std::span<const std::string_view> columns, OutPattern& out);

  // Whether the pattern has a placeholder at all: without one, every row gets the same path.
  [[nodiscard]] bool hasPlaceholders() const;

  // Whether the pattern uses column `column`.
  [[nodiscard]] bool usesColumn(std::size_t column) const;

  // Writes the path of row `row` with the cells `cells` into `path` (its storage is reused). A
  // value must not lead the path out of the pattern's folder: one that holds a "/" or a NUL
  // byte, that begins with "-", or that makes a name of the path empty, "." or "..", or longer
  // than 255 bytes, is refused with a message naming the column ("column "name": ..."); so is
  // a path longer than 4095 bytes.
  [[nodiscard]] Error expand(std::uint64_t row, std::span<const std::string_view> cells,
                             std::string& path) const;

  // Where the pattern's own folder ends in every path it gives: the position of the last "/"
  // in its text before the first placeholder (in the whole text, if it has none), or
  // std::string::npos when there is no "/" there and the folder is the working one. What comes
  // after it may have been made by someone else; FolderBeneath opens it.
  [[nodiscard]] std::size_t folderEnd() const;

 private:
  struct Piece {
    enum class Kind : unsigned char { Literal, RowNumber, Column, Slug } kind;
    std::string literal;     // for Literal
    std::size_t column = 0;  // for Column and Slug; for RowNumber, the width to pad to
    std::string columnName;  // for Column and Slug, for messages
  };
  std::vector<Piece> pieces_;
  mutable std::string slug_;
};

}  // namespace svgfill::merge
