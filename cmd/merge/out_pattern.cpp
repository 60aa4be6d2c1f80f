/*
 * Turns a path pattern into a list of pieces once, then joins the pieces with a row's cells into
 * that row's path. Parse has to succeed first, and the cells given to expand must stand in the
 * order of the columns given to Parse, since the pieces hold column indexes. Column values are
 * checked as they are added, and each name that holds a value is checked again when it is
 * complete.
 */
#include "out_pattern.h"

#include "svgfill/xmltree/names.h"

namespace svgfill::merge {

namespace {

using xmltree::QuoteString;

Error Refuse(std::string message) {
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

// Both limits count bytes, not characters: 130 letters of two bytes each make 260, too long for a
// name.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kPathMax = 4095;

// Letters and digits of any script (with their combining marks) stay; every run of anything
// else becomes one "-", and none is left at either end.
void Slug(std::string_view value, std::string& out) {
  out.clear();
  bool gap = false;
  for (std::size_t i = 0; i < value.size();) {
    const auto b = static_cast<unsigned char>(value[i]);
    // The lead byte gives the length of a UTF-8 character. A stray or cut-off byte counts as 1, is
    // not kept, and so falls into a gap.
    std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + length > value.size()) length = 1;
    bool keep;
    if (b < 0x80) {
      keep = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    } else {
      // After "a", an XML name takes exactly the letters, digits, combining marks and
      // extenders of every script.
      char probe[5] = {'a'};
      value.copy(probe + 1, length, i);
      keep = length > 1 && xmltree::IsValidXmlName(std::string_view(probe, length + 1));
    }
    if (keep) {
      // A gap is written only once a kept character follows it, so " J. Doe!" becomes "J-Doe" and
      // "!!!" becomes empty.
      if (gap && !out.empty()) out += '-';
      gap = false;
      out.append(value.substr(i, length));
    } else {
      gap = true;
    }
    i += length;
  }
}

}  // namespace

Error OutPattern::Parse(std::string_view pattern, std::span<const std::string_view> columns,
                        OutPattern& out) {
  out.pieces_.clear();
  std::string literal;
  auto flushLiteral = [&] {
    if (!literal.empty()) out.pieces_.push_back({Piece::Kind::Literal, std::move(literal), 0, {}});
    literal.clear();
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // Doubled braces are tried before placeholders: "{{{n}}}" gives "{", the row number and "}",
    // so row 7 becomes "{7}".
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      literal += c;
      ++i;
      continue;
    }
    if (c == '}') {
      return Refuse("--out: a \"}\" that closes no placeholder in " + QuoteString(pattern) +
                    " (write }} for one)");
    }
    if (c != '{') {
      literal += c;
      continue;
    }
    std::size_t close = pattern.find('}', i + 1);
    if (close == std::string_view::npos) {
      return Refuse("--out: a \"{\" that is not closed in " + QuoteString(pattern) +
                    " (write {{ for one)");
    }
    std::string_view name = pattern.substr(i + 1, close - i - 1);
    flushLiteral();
    auto findColumn = [&](std::string_view wanted) {
      std::size_t column = 0;
      while (column < columns.size() && columns[column] != wanted) ++column;
      return column;
    };
    // Tested before the columns, so {n} is the row number even when a column is called "n".
    if (name == "n") {
      out.pieces_.push_back({Piece::Kind::RowNumber, {}, 0, {}});
    } else if (name.starts_with("n:") && findColumn(name) == columns.size()) {
      std::string_view width = name.substr(2);
      // Once this has passed, the sum below needs no checks: "03" gives 3 and "010" gives 10.
      if (width.size() < 2 || width.size() > 3 || width[0] != '0' ||
          width.find_first_not_of("0123456789") != std::string_view::npos) {
        return Refuse("--out: {" + std::string(name) +
                      "} pads the row number as {n:03} does, with a 0 and a width up to 99");
      }
      std::size_t digits = 0;
      for (char digit : width.substr(1)) {
        digits = digits * 10 + static_cast<std::size_t>(digit - '0');
      }
      out.pieces_.push_back({Piece::Kind::RowNumber, {}, digits, {}});
    } else if (name.empty()) {
      return Refuse("--out: an empty placeholder {} in " + QuoteString(pattern));
    } else if (std::size_t column = findColumn(name); column < columns.size()) {
      // The whole name is tried as a column first, so a column called "a:slug" is used as it
      // stands, not as the slug of "a".
      out.pieces_.push_back({Piece::Kind::Column, {}, column, std::string(name)});
    } else if (name.ends_with(":slug") &&
               (column = findColumn(name.substr(0, name.size() - 5))) < columns.size()) {
      out.pieces_.push_back(
          {Piece::Kind::Slug, {}, column, std::string(name.substr(0, name.size() - 5))});
    } else {
      return Refuse("--out: the rows have no column " + QuoteString(name) + " for {" +
                    std::string(name) + "}");
    }
    i = close;
  }
  flushLiteral();
  return {};
}

bool OutPattern::hasPlaceholders() const {
  for (const Piece& piece : pieces_) {
    if (piece.kind != Piece::Kind::Literal) return true;
  }
  return false;
}

bool OutPattern::usesColumn(std::size_t column) const {
  for (const Piece& piece : pieces_) {
    // The kind has to be tested as well, because a row number keeps its width in column: {n:03}
    // holds 3 there but does not use column 3.
    if ((piece.kind == Piece::Kind::Column || piece.kind == Piece::Kind::Slug) &&
        piece.column == column) {
      return true;
    }
  }
  return false;
}

Error OutPattern::expand(std::uint64_t row, std::span<const std::string_view> cells,
                         std::string& path) const {
  path.clear();
  // Each name of the path that a value stands in must be an ordinary name; the first that is
  // not is reported with the whole path.
  std::size_t nameStart = 0;
  // The last value put in the current name. It is null for a name of pattern text and row numbers
  // alone, which checkName passes over, so the pattern itself may say "../".
  const Piece* valueInName = nullptr;
  const Piece* badValue = nullptr;
  std::string badName;
  auto checkName = [&](std::size_t end) {
    if (valueInName == nullptr || badValue != nullptr) return;
    std::string_view name(path.data() + nameStart, end - nameStart);
    // Tested on the finished name, because the text around a value counts too: the value "." in
    // "{a}." makes "..".
    if (name.empty() || name == "." || name == "..") {
      badValue = valueInName;
      badName = name.empty() ? std::string("empty") : QuoteString(name);
    } else if (name.size() > kNameMax) {
      badValue = valueInName;
      badName = "longer than " + std::to_string(kNameMax) + " bytes";
    }
  };
  for (const Piece& piece : pieces_) {
    switch (piece.kind) {
      case Piece::Kind::RowNumber: {
        std::string digits = std::to_string(row);
        // Row 7 with width 3 gives "007"; row 1234 is not cut, and a plain {n} has width 0 and
        // gets no zeros.
        if (digits.size() < piece.column) path.append(piece.column - digits.size(), '0');
        path += digits;
        break;
      }
      case Piece::Kind::Slug:
        // A slug holds no "/" or NUL and never begins with "-", so it skips the tests for Column.
        // This writes slug_ although expand is const, so two threads must not expand one pattern
        // at once.
        Slug(cells[piece.column], slug_);
        path += slug_;
        valueInName = &piece;
        break;
      case Piece::Kind::Column: {
        std::string_view value = cells[piece.column];
        std::string_view problem;
        if (value.find('/') != std::string_view::npos) {
          problem = "holds a \"/\"";
        } else if (value.find('\0') != std::string_view::npos) {
          problem = "holds a NUL byte";
        } else if (!value.empty() && value.front() == '-') {
          problem = "begins with \"-\"";
        }
        if (!problem.empty()) {
          return Refuse("column " + QuoteString(piece.columnName) + ": the value " +
                        QuoteString(value) + " " + std::string(problem) +
                        ", which a path of --out may not");
        }
        path += value;
        valueInName = &piece;
        break;
      }
      case Piece::Kind::Literal:
        for (char c : piece.literal) {
          if (c == '/') {
            checkName(path.size());
            nameStart = path.size() + 1;
            valueInName = nullptr;
          }
          path += c;
        }
        break;
    }
  }
  checkName(path.size());
  if (badValue == nullptr && path.size() > kPathMax) {
    return Refuse("the path is longer than " + std::to_string(kPathMax) +
                  " bytes: " + QuoteString(path.substr(0, 60)) + "...");
  }
  if (badValue == nullptr) return {};
  return Refuse("column " + QuoteString(badValue->columnName) +
                ": the value makes a name of the path " + badName + ": " + QuoteString(path));
}

std::size_t OutPattern::folderEnd() const {
  if (pieces_.empty() || pieces_.front().kind != Piece::Kind::Literal) return std::string::npos;
  // The first piece holds all the text before the first placeholder, with doubled braces already
  // made single, so the position fits the expanded path: "{{a}}/{n}" gives 3.
  return pieces_.front().literal.rfind('/');
}

}  // namespace svgfill::merge
