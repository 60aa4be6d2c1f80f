/*
 * Reads a whole rows file into one table, as CSV or JSON. ReadRows puts a decoder over the source,
 * settles the format by the file's name or first character, and hands the text to the reader for
 * it, which fills the table. Cells lie end to end in a single string, and a list of end offsets
 * tells them apart. Faults of two sorts are kept apart: a CSV row with the wrong number of cells
 * is stored with its problem and reading goes on, while malformed input ends the read with an
 * error.
 */
#include "row_table.h"

#include <cstring>

#include "csv_reader.h"
#include "json_rows.h"
#include "rows_decoder.h"

namespace svgfill::merge {

namespace {

Error Refuse(std::string message) {
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

// `end` must be in lower case, since only the letters of `text` are folded, and only ASCII ones:
// "ROWS.CSV" ends with ".csv".
bool EndsWith(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != end[i]) return false;
  }
  return true;
}

// Hands out `prefix` first, then the rest of `source`: what was read to tell the format.
class PrefixedSource final : public ByteSource {
 public:
  PrefixedSource(std::string prefix, ByteSource& source)
      : prefix_(std::move(prefix)), source_(source) {}
  ReadResult read(std::span<unsigned char> buffer) override {
    if (pos_ < prefix_.size()) {
      std::size_t n = std::min(buffer.size(), prefix_.size() - pos_);
      std::memcpy(buffer.data(), prefix_.data() + pos_, n);
      pos_ += n;
      // Prefix and source are never mixed in one read, and the end is not reported here even if
      // the source has ended; the next read asks the source itself.
      return {n, false, {}};
    }
    return source_.read(buffer);
  }

 private:
  std::string prefix_;
  std::size_t pos_ = 0;
  ByteSource& source_;
};

// The decoder's fault as a message with the row it fell in.
Error Located(const RowTable& table, const Error& err, std::uint64_t row, long long line) {
  std::string where = row == 0
                          ? "the header (line " + std::to_string(line) + ")"
                          : "row " + std::to_string(row) + " (line " + std::to_string(line) + ")";
  return Refuse(table.name + ": " + where + ": " + err.message());
}

Error ReadCsv(RowsDecoder& decoded, ByteSource& source, char delimiter, RowTable& table) {
  CsvReader csv(source, table.name, {}, delimiter);
  CsvReader::Status status = csv.next();
  if (status == CsvReader::Status::Failed) {
    // An invalid decoder means that the bytes were at fault, not the CSV. Its message knows only a
    // byte, so Located adds the file, row and line.
    return decoded.invalid() ? Located(table, csv.error(), 0, csv.line()) : csv.error();
  }
  if (status == CsvReader::Status::End)
    return Refuse(table.name + ": no header row: the file is empty");
  // Taken from the reader, since the parameter may be kDetectDelimiter and not a real character.
  table.delimiter = csv.delimiter();
  table.columns.assign(csv.cells().begin(), csv.cells().end());
  std::uint64_t row = 0;
  while ((status = csv.next()) == CsvReader::Status::Record) {
    ++row;
    std::span<const std::string_view> cells = csv.cells();
    // The columns must be in the table before this point: they are the measure for each row and
    // give addFaultyRow its number of cells.
    if (cells.size() != table.columns.size()) {
      table.addFaultyRow(std::to_string(cells.size()) + (cells.size() == 1 ? " cell" : " cells") +
                             ", but the header has " + std::to_string(table.columns.size()),
                         csv.line());
    } else {
      table.addRow(cells, csv.line());
    }
  }
  if (status == CsvReader::Status::Failed) {
    // The record that failed was not counted yet, hence row + 1.
    return decoded.invalid() ? Located(table, csv.error(), row + 1, csv.line()) : csv.error();
  }
  return {};
}

}  // namespace

std::string_view RowTable::cell(std::uint64_t row, std::size_t column) const {
  // After a single row of "ab" and "c" the ends are 2 and 3, so column 1 runs from 2 to 3. at()
  // throws for row 0 or one past the last, but the column is not checked. The view holds until
  // text_ next changes.
  const std::size_t index = rows_.at(row - 1).firstCell + column;
  const std::size_t start = index == 0 ? 0 : cellEnds_[index - 1];
  return std::string_view(text_).substr(start, cellEnds_[index] - start);
}

std::string RowTable::place(std::uint64_t row) const {
  const long long where = rows_.at(row - 1).where;
  return "row " + std::to_string(row) + (format == RowFormat::Json ? " (byte " : " (line ") +
         std::to_string(where) + ")";
}

std::string_view RowTable::problem(std::uint64_t row) const {
  const std::uint32_t problem = rows_.at(row - 1).problem;
  return problem == 0 ? std::string_view() : std::string_view(problems_[problem - 1]);
}

void RowTable::addRow(std::span<const std::string_view> cells, long long where) {
  // The row is added before its cells, while the size of cellEnds_ is still the index of its first
  // cell.
  rows_.push_back({cellEnds_.size(), where, 0});
  for (std::string_view cell : cells) {
    text_ += cell;
    cellEnds_.push_back(text_.size());
  }
}

void RowTable::addFaultyRow(std::string problem, long long where) {
  problems_.push_back(std::move(problem));
  // The problem is stored first, so the new size is its index plus one, and 0 stays free to mean
  // no problem.
  rows_.push_back({cellEnds_.size(), where, static_cast<std::uint32_t>(problems_.size())});
  // Empty cells keep cell() valid for each column of a faulty row.
  for (std::size_t i = 0; i < columns.size(); ++i) cellEnds_.push_back(text_.size());
}

Error ReadRows(ByteSource& source, const std::string& path, const std::string& name,
               const RowOptions& options, RowTable& table) {
  table.name = name;
  Error err;
  std::unique_ptr<RowsDecoder> decoded = RowsDecoder::Open(source, options.encoding, err);
  if (err) return err;

  std::optional<RowFormat> format;
  char delimiter = options.delimiter.value_or(kDetectDelimiter);
  if (path != "-") {
    if (EndsWith(path, ".json")) {
      format = RowFormat::Json;
    } else if (EndsWith(path, ".jsonl") || EndsWith(path, ".ndjson")) {
      format = RowFormat::JsonLines;
    } else if (EndsWith(path, ".csv")) {
      format = RowFormat::Csv;
    } else if (EndsWith(path, ".tsv") || EndsWith(path, ".tab")) {
      format = RowFormat::Csv;
      // A delimiter given as an option wins over the tab that the name suggests.
      if (!options.delimiter) delimiter = '\t';
    }
  }
  // Otherwise the first character that is not white space tells.
  std::string prefix;
  if (!format) {
    unsigned char buffer[4096];
    for (;;) {
      ReadResult r = decoded->read(buffer);
      // What is read here is gone from the decoder, so all of it is kept for PrefixedSource, white
      // space included.
      prefix.append(reinterpret_cast<const char*>(buffer), r.count);
      std::size_t first = prefix.find_first_not_of(" \t\r\n");
      if (first != std::string::npos) {
        format = prefix[first] == '['   ? RowFormat::Json
                 : prefix[first] == '{' ? RowFormat::JsonLines
                                        : RowFormat::Csv;
        break;
      }
      if (r.err || r.end) {
        // A decoding fault is not returned here: the decoder reports it again to the reader chosen
        // below, where the message gets its place. A failure of the source itself ends the read at
        // once.
        if (r.err && !decoded->invalid()) return std::move(r.err);
        format = RowFormat::Csv;
        break;
      }
    }
  }
  table.format = *format;
  PrefixedSource text(std::move(prefix), *decoded);
  if (table.format == RowFormat::Csv) {
    err = ReadCsv(*decoded, text, delimiter, table);
  } else {
    if (options.delimiter) return Refuse("--delimiter is for CSV rows, and " + name + " is JSON");
    err = ReadJsonRows(text, table.format == RowFormat::JsonLines,
                       static_cast<long long>(decoded->markLength()), table);
    if (err && decoded->invalid()) err = Refuse(name + ": " + err.message());
  }
  // Asked only after reading, because the decoder settles the encoding in its first read, by the
  // byte-order mark or the option.
  table.encoding = decoded->encodingName();
  return err;
}

}  // namespace svgfill::merge
