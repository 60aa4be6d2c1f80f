#include "out_pattern.h"

#include "svgfill/xmltree/names.h"

namespace svgfill::merge {

namespace {

using xmltree::QuoteString;

Error Refuse(std::string message) {
  return Error(ErrorKind::InvalidArgument, std::move(message));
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
    if (name == "n") {
      out.pieces_.push_back({Piece::Kind::RowNumber, {}, 0, {}});
    } else if (name.empty()) {
      return Refuse("--out: an empty placeholder {} in " + QuoteString(pattern));
    } else {
      std::size_t column = 0;
      while (column < columns.size() && columns[column] != name) ++column;
      if (column == columns.size()) {
        return Refuse("--out: the rows have no column " + QuoteString(name) + " for {" +
                      std::string(name) + "}");
      }
      out.pieces_.push_back({Piece::Kind::Column, {}, column, std::string(name)});
    }
    i = close;
  }
  flushLiteral();
  return {};
}

Error OutPattern::expand(std::uint64_t row, std::span<const std::string_view> cells,
                         std::string& path) const {
  path.clear();
  // Each name of the path that a value stands in must be an ordinary name; the first that is
  // not is reported with the whole path.
  std::size_t nameStart = 0;
  const Piece* valueInName = nullptr;
  const Piece* badValue = nullptr;
  std::string badName;
  auto checkName = [&](std::size_t end) {
    if (valueInName == nullptr || badValue != nullptr) return;
    std::string_view name(path.data() + nameStart, end - nameStart);
    if (name.empty() || name == "." || name == "..") {
      badValue = valueInName;
      badName = name.empty() ? std::string("empty") : QuoteString(name);
    }
  };
  for (const Piece& piece : pieces_) {
    switch (piece.kind) {
      case Piece::Kind::RowNumber:
        path += std::to_string(row);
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
  if (badValue == nullptr) return {};
  return Refuse("column " + QuoteString(badValue->columnName) +
                ": the value makes a name of the path " + badName + ": " + QuoteString(path));
}

std::size_t OutPattern::folderEnd() const {
  if (pieces_.empty() || pieces_.front().kind != Piece::Kind::Literal) return std::string::npos;
  return pieces_.front().literal.rfind('/');
}

}  // namespace svgfill::merge
