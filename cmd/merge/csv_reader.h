// Rows of comma-separated values as RFC 4180 has them, read as a stream: one record at a time,
// in storage that is reused from record to record.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/byte_source.h"
#include "svgfill/error.h"

namespace svgfill::merge {

// Cells are separated by a delimiter (a comma unless told otherwise, or found from the header
// line: see kDetectDelimiter) and records end with CR LF or LF (the last one may end with
// the file). A cell in double quotes may hold commas, line breaks and doubled quotes, which
// stand for one. A UTF-8 byte-order mark at the very start is skipped. Anything else is refused:
// a quote inside an unquoted cell, text after a closing quote, a carriage return that no line
// feed follows outside quotes, a quoted cell that the file ends in. An empty line is a record of
// one empty cell. The bytes of cells are not interpreted.
// A record with more cells than a spreadsheet has columns, or a longer one, is refused rather
// than held.
struct CsvLimits {
  std::size_t cells = 16384;
  std::size_t bytes = std::size_t{64} << 20;  // of the cells' text in one record
};

// The delimiter that is found from the first line: of ",", ";", tab and "|" outside quotes, the
// one that line holds most often (the earlier of these on a tie), and "," when it holds none.
// Only the first 64 KiB of the line are looked at.
constexpr char kDetectDelimiter = '\0';

class CsvReader {
 public:
  // `name` leads every message, as in "rows.csv: line 3: ...". The source must outlive the reader.
  CsvReader(ByteSource& source, std::string name, CsvLimits limits = {}, char delimiter = ',');

  enum class Status { Record, End, Failed };

  // Reads the next record: Record with cells() set, End after the last one, or Failed with
  // error() set (then never again).
  [[nodiscard]] Status next();

  // The cells of the last record read; valid until the next call of next().
  [[nodiscard]] std::span<const std::string_view> cells() const { return cells_; }
  // The line, counted from 1, on which the last record began.
  [[nodiscard]] long long line() const { return recordLine_; }
  [[nodiscard]] const Error& error() const { return error_; }
  // The delimiter in use; once a record is read, the one found for kDetectDelimiter.
  [[nodiscard]] char delimiter() const { return delimiter_; }

 private:
  bool fill();
  bool fail(long long line, std::string_view what);
  bool endCell();
  bool append(unsigned char byte);
  void detectDelimiter();

  ByteSource& source_;
  std::string name_;
  CsvLimits limits_;
  char delimiter_;
  std::vector<unsigned char> buffer_;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  bool started_ = false;
  long long line_ = 1;
  long long recordLine_ = 0;
  std::string text_;               // the record's cells, one after another
  std::vector<std::size_t> ends_;  // where each cell ends in text_
  std::vector<std::string_view> cells_;
  Error error_;
};

}  // namespace svgfill::merge
