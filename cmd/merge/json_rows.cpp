/*
 * Reads rows from JSON, either one array of objects or one object per line, and adds them to a
 * RowTable. ReadJsonRows loads the whole text, then ReadArray or ReadLines walks it with simdjson
 * and hands each object to one JsonRowReader. That reader keeps the state shared between rows: the
 * first object sets the columns, and later ones must have the same keys. Parsing stops at the
 * first error, and rows added before it stay in the table. Built without simdjson, reading is
 * refused with a message.
 */
#include "json_rows.h"

#include <string>
#include <unordered_map>
#include <vector>

#if SVGFILL_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace svgfill::merge {

namespace {

Error Refuse(std::string message) {
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

}  // namespace

#if !SVGFILL_HAVE_SIMDJSON

bool JsonRowsAvailable() {
  return false;
}

Error ReadJsonRows(ByteSource&, bool, long long, RowTable& table) {
  return Refuse(table.name +
                ": JSON rows need an svgfill-merge built with simdjson (libsimdjson-dev)");
}

#else

namespace {

namespace od = simdjson::ondemand;

// The whole text, with the padding simdjson reads past its end.
Error ReadAll(ByteSource& source, std::vector<char>& data, std::size_t& size) {
  size = 0;
  data.resize(64 * 1024);
  for (;;) {
    // Grows the buffer while 16 KiB are still free, so the room offered to read stays well above
    // zero once the padding is taken off. With 50000 of 65536 bytes used, 15536 are left and the
    // size doubles to 131072.
    if (data.size() - size < 16 * 1024) data.resize(data.size() * 2);
    auto* start = reinterpret_cast<unsigned char*>(data.data());
    ReadResult r =
        source.read(std::span(start + size, data.size() - size - simdjson::SIMDJSON_PADDING));
    // The count is added before the error and end are looked at, so bytes that arrive together
    // with the end are kept.
    size += r.count;
    if (r.err) return std::move(r.err);
    if (r.end) return {};
  }
}

// What simdjson's error codes mean to someone who wrote the file.
std::string Describe(simdjson::error_code code) {
  switch (code) {
    case simdjson::TAPE_ERROR:
      return "JSON syntax error: a missing or extra comma, brace or bracket";
    case simdjson::UNCLOSED_STRING:
      return "JSON syntax error: a string is not closed";
    case simdjson::STRING_ERROR:
      return "JSON syntax error: a string with a bad escape or a control character";
    case simdjson::NUMBER_ERROR:
      return "JSON syntax error: a malformed number";
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
      return "JSON syntax error: a word that is not true, false or null";
    case simdjson::EMPTY:
      return "the file holds no JSON value";
    case simdjson::DEPTH_ERROR:
      return "JSON nested too deeply";
    case simdjson::CAPACITY:
      return "the JSON text is too large";
    case simdjson::MEMALLOC:
      return "out of memory";
    default:
      return std::string("JSON error: ") + simdjson::error_message(code);
  }
}

// Turns objects into table rows and words the errors with their place. One reader must serve all
// rows of a table, because index_ remembers the columns that row 1 set.
class JsonRowReader {
 public:
  JsonRowReader(RowTable& table, long long base) : table_(table), base_(base) {}

  // Reads one object as row `row`, which starts at byte `where` of the file.
  Error object(od::object object, od::document& doc, const char* text, std::uint64_t row,
               long long where, long long line) {
    row_ = row;
    where_ = line > 0 ? line : where;
    const bool first = row == 1;
    if (!first) {
      // Row 1 appends its cells as it discovers columns; later rows start with a slot for each
      // known column and fill them by index.
      cells_.assign(table_.columns.size(), {});
      seen_.assign(table_.columns.size(), false);
    }
    for (auto field : object) {
      std::string_view key;
      if (auto code = field.unescaped_key().get(key)) return fail(doc, text, Describe(code));
      od::value value;
      if (auto code = field.value().get(value)) return fail(doc, text, Describe(code));
      std::string_view cell;
      if (Error err = scalar(value, doc, text, key, cell)) return err;
      if (first) {
        // The new column's index is the current number of columns, so it must be taken before the
        // name is appended below. A failed insertion means that the key came earlier in this
        // object.
        if (!index_.try_emplace(std::string(key), table_.columns.size()).second) {
          return fail(doc, text, "the key \"" + std::string(key) + "\" twice in one object");
        }
        table_.columns.emplace_back(key);
        cells_.push_back(cell);
        continue;
      }
      // Keys may come in any order after row 1: if that row had "a" and "b", {"b":4,"a":3} still
      // puts 3 in the first cell and 4 in the second.
      auto column = index_.find(std::string(key));
      if (column == index_.end()) {
        return fail(doc, text, "the key \"" + std::string(key) + "\", which row 1 does not have");
      }
      if (seen_[column->second]) {
        return fail(doc, text, "the key \"" + std::string(key) + "\" twice in one object");
      }
      seen_[column->second] = true;
      cells_[column->second] = cell;
    }
    // simdjson parses as the loop advances, so a fatal error can surface this late; the test keeps
    // a broken object from being added as a row.
    if (doc.is_alive() == false) return fail(doc, text, Describe(simdjson::TAPE_ERROR));
    if (!first) {
      for (std::size_t i = 0; i < seen_.size(); ++i) {
        // A missing key is an error and not an empty cell. To leave a cell empty, the object gives
        // null or an empty string.
        if (!seen_[i]) {
          return fail(doc, text, "no key \"" + table_.columns[i] + "\", which row 1 has");
        }
      }
    }
    // The cells are views into the JSON text and the parser's string buffer, valid until the next
    // document is parsed, so the row is added now.
    table_.addRow(cells_, where_);
    if (first) seen_.assign(table_.columns.size(), true);
    return {};
  }

  Error fail(od::document& doc, const char* text, const std::string& what) const {
    std::string where;
    const char* at = nullptr;
    // simdjson gives no location once the document is used up, and the message then goes without a
    // byte position.
    if (doc.current_location().get(at) == simdjson::SUCCESS && at != nullptr) {
      where = "byte " + std::to_string(base_ + lineStart_ + (at - text) + 1);
    }
    std::string place = table_.name + (row_ > 0 ? ": row " + std::to_string(row_) : std::string());
    if (row_ == 0) {
      if (!where.empty()) place += ": " + where;
    } else if (lineStart_ >= 0 && lineNumber_ > 0) {
      place += " (line " + std::to_string(lineNumber_) + (where.empty() ? "" : ", " + where) + ")";
    } else if (!where.empty()) {
      place += " (" + where + ")";
    }
    return Refuse(place + ": " + what);
  }

  // Called before each line is parsed, so that fail can add the line's offset to positions within
  // the line buffer. A number of 0 means an array, and messages then name no line.
  void atLine(long long number, long long start) {
    lineNumber_ = number;
    lineStart_ = start;
  }

 private:
  Error scalar(od::value& value, od::document& doc, const char* text, std::string_view key,
               std::string_view& cell) {
    od::json_type type;
    if (auto code = value.type().get(type)) return fail(doc, text, Describe(code));
    switch (type) {
      case od::json_type::string:
        if (auto code = value.get_string().get(cell)) return fail(doc, text, Describe(code));
        return {};
      case od::json_type::number: {
        // The cell takes the number as written, so "1.50" keeps its zero and long integers lose no
        // digits. get_double is called to check the syntax, and its result is not used.
        std::string_view token = value.raw_json_token();
        double number;
        if (auto code = value.get_double().get(number)) return fail(doc, text, Describe(code));
        // The raw token can run on through the white space up to the next token, which must not
        // end up in the cell.
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t' ||
                                  token.back() == '\n' || token.back() == '\r')) {
          token.remove_suffix(1);
        }
        cell = token;
        return {};
      }
      case od::json_type::boolean: {
        bool b;
        if (auto code = value.get_bool().get(b)) return fail(doc, text, Describe(code));
        cell = b ? "true" : "false";
        return {};
      }
      case od::json_type::null: {
        bool isNull = false;
        // A word that starts like null but is not null leaves isNull false without an error code,
        // so both are tested.
        if (auto code = value.is_null().get(isNull); code || !isNull) {
          return fail(doc, text, Describe(code ? code : simdjson::N_ATOM_ERROR));
        }
        cell = {};
        return {};
      }
      case od::json_type::object:
      case od::json_type::array:
        break;
    }
    return fail(doc, text,
                "the value of \"" + std::string(key) + "\" is " +
                    (type == od::json_type::object ? "an object" : "an array") +
                    "; a cell takes a string, a number, true, false or null");
  }

  RowTable& table_;
  long long base_;
  long long lineStart_ = 0;
  long long lineNumber_ = 0;
  std::uint64_t row_ = 0;
  long long where_ = 0;
  // Maps a key to its column; filled by row 1 and just searched afterwards.
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<std::string_view> cells_;
  std::vector<bool> seen_;
};

Error ReadArray(std::vector<char>& data, std::size_t size, long long base, RowTable& table) {
  od::parser parser;
  od::document doc;
  JsonRowReader reader(table, base);
  reader.atLine(0, 0);
  const char* text = data.data();
  // The buffer's full size is passed as the capacity, which must exceed the text by simdjson's
  // padding; ReadAll leaves that room.
  if (auto code = parser.iterate(text, size, data.size()).get(doc)) {
    return Refuse(table.name + ": " + Describe(code));
  }
  od::array array;
  if (auto code = doc.get_array().get(array)) {
    if (code == simdjson::INCORRECT_TYPE) {
      return Refuse(table.name + ": the file holds no array; JSON rows are an array of objects");
    }
    return reader.fail(doc, text, Describe(code));
  }
  std::uint64_t row = 0;
  for (auto element : array) {
    ++row;
    const char* at = nullptr;
    long long where = 0;
    // The position is taken before the element is read, because reading it moves the parser on.
    if (doc.current_location().get(at) == simdjson::SUCCESS) where = base + (at - text) + 1;
    od::value value;
    od::object object;
    if (auto code = element.get(value)) return reader.fail(doc, text, Describe(code));
    if (auto code = value.get_object().get(object)) {
      if (code == simdjson::INCORRECT_TYPE) {
        return Refuse(table.name + ": row " + std::to_string(row) + " (byte " +
                      std::to_string(where) + "): not an object; JSON rows are objects");
      }
      return reader.fail(doc, text, Describe(code));
    }
    if (Error err = reader.object(object, doc, text, row, where, 0)) return err;
  }
  // A location that can still be read after the last element means that something follows the
  // closing bracket. An empty array passes and adds no rows.
  if (const char* at = nullptr; doc.current_location().get(at) == simdjson::SUCCESS) {
    return reader.fail(doc, text, "JSON syntax error: text after the array");
  }
  return {};
}

// Parses each line as a document of its own, so an object cannot span lines. The parser and the
// line buffer are reused from one line to the next.
Error ReadLines(const std::vector<char>& data, std::size_t size, long long base, RowTable& table) {
  od::parser parser;
  JsonRowReader reader(table, base);
  std::vector<char> line;
  std::uint64_t row = 0;
  long long number = 0;
  std::size_t start = 0;
  while (start < size) {
    std::size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    ++number;
    std::string_view text(data.data() + start, end - start);
    const std::size_t lineStart = start;
    // Set before the blank-line test, so that its continue still moves on. A last line without a
    // newline puts start past size, which ends the loop.
    start = end + 1;
    if (text.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    ++row;
    line.assign(text.begin(), text.end());
    // Gives the line its own padding, so simdjson's reads past the end stay inside this buffer.
    line.resize(text.size() + simdjson::SIMDJSON_PADDING);
    reader.atLine(number, static_cast<long long>(lineStart));
    od::document doc;
    if (auto code = parser.iterate(line.data(), text.size(), line.size()).get(doc)) {
      return Refuse(table.name + ": row " + std::to_string(row) + " (line " +
                    std::to_string(number) + "): " + Describe(code));
    }
    od::object object;
    if (auto code = doc.get_object().get(object)) {
      if (code == simdjson::INCORRECT_TYPE) {
        return Refuse(table.name + ": row " + std::to_string(row) + " (line " +
                      std::to_string(number) + "): not an object; JSON Lines rows are objects");
      }
      return reader.fail(doc, line.data(), Describe(code));
    }
    if (Error err = reader.object(object, doc, line.data(), row, 0, number)) return err;
    if (const char* at = nullptr; doc.current_location().get(at) == simdjson::SUCCESS) {
      return reader.fail(doc, line.data(), "JSON syntax error: text after the object");
    }
  }
  return {};
}

}  // namespace

bool JsonRowsAvailable() {
  return true;
}

// `offsetBase` is added to byte positions, not to line numbers. A read error from the source is
// returned before any parsing, so no row is added then.
Error ReadJsonRows(ByteSource& text, bool lines, long long offsetBase, RowTable& table) {
  std::vector<char> data;
  std::size_t size = 0;
  if (Error err = ReadAll(text, data, size)) return err;
  return lines ? ReadLines(data, size, offsetBase, table)
               : ReadArray(data, size, offsetBase, table);
}

#endif

}  // namespace svgfill::merge
