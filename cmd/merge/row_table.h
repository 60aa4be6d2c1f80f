// The rows of a merge, read whole before anything is written, so that every row is checked
// first: the header's columns, and each row's cells with the place it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/byte_source.h"
#include "svgfill/error.h"

namespace svgfill::merge {

enum class RowFormat : unsigned char { Csv, Json, JsonLines };

class RowTable {
 public:
  std::string name;  // of the file, in messages: "rows.csv", "standard input"
  RowFormat format = RowFormat::Csv;
  char delimiter = ',';  // for Csv
  std::string encoding;  // "utf-8", "windows-1252", ...
  std::vector<std::string> columns;

  [[nodiscard]] std::uint64_t rowCount() const noexcept { return rows_.size(); }
  // The cells of row `row` (counted from 1), one per column.
  [[nodiscard]] std::string_view cell(std::uint64_t row, std::size_t column) const;
  // "row 3 (line 4)" or, in a JSON array, "row 3 (byte 120)".
  [[nodiscard]] std::string place(std::uint64_t row) const;
  // What is wrong with the row as read (a CSV row whose cells do not match the header), or
  // empty.
  [[nodiscard]] std::string_view problem(std::uint64_t row) const;

  // Adds a row of `cells` (as many as columns) found at `where`: a line, or a byte offset.
  void addRow(std::span<const std::string_view> cells, long long where);
  void addFaultyRow(std::string problem, long long where);

 private:
  struct Row {
    std::size_t firstCell;
    long long where;
    std::uint32_t problem;  // index into problems_ + 1, or 0
  };
  std::string text_;
  std::vector<std::size_t> cellEnds_;
  std::vector<Row> rows_;
  std::vector<std::string> problems_;
};

struct RowOptions {
  std::optional<char> delimiter;
  std::optional<std::string> encoding;
};

// Reads the whole of `source`, named `path` ("-" for standard input, shown as `name`), as the
// format its name says (.json, .jsonl or .ndjson, .tsv or .tab, otherwise CSV; standard input
// and names of other kinds by their first character: "[" JSON, "{" JSON Lines). Errors: the
// file's own (malformed CSV or JSON, bytes that are not in the encoding, a nested value in a
// JSON row), each naming the file and the place.
[[nodiscard]] Error ReadRows(ByteSource& source, const std::string& path, const std::string& name,
                             const RowOptions& options, RowTable& table);

}  // namespace svgfill::merge
