#include "run.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "file_error.h"
#include "file_source.h"
#include "out_pattern.h"
#include "output_file.h"
#include "progress.h"
#include "safe_path.h"
#include "svgfill/filler/template.h"
#include "svgfill/xmltree/names.h"

namespace svgfill::merge {

namespace {

using filler::Action;
using filler::Template;

// A file to read, or standard input for "-"; the descriptor is closed with it.
class Input {
 public:
  [[nodiscard]] Error open(const std::string& path) {
    if (path == "-") {
      name_ = "standard input";
      fd_ = STDIN_FILENO;
    } else {
      name_ = path;
      Error err;
      fd_ = cmd::OpenForReading(path, err);
      if (fd_ < 0) return err;
      owned_ = true;
    }
    source_ = std::make_unique<xmltree::FdSource>(cmd::FileSource(fd_, name_));
    return {};
  }
  ~Input() {
    if (owned_) ::close(fd_);
  }
  [[nodiscard]] ByteSource& source() { return *source_; }
  [[nodiscard]] const std::string& name() const { return name_; }

 private:
  std::string name_;
  int fd_ = -1;
  bool owned_ = false;
  std::unique_ptr<xmltree::FdSource> source_;
};

[[nodiscard]] filler::TemplateResult ReadTemplate(const std::string& path,
                                                  const std::vector<Action>& actions) {
  Input input;
  if (Error err = input.open(path)) return {nullptr, std::move(err)};
  return Template::Read(input.source(), actions);
}

// The document and the line feed that svgfill writes after it.
DocumentWriter WriterOf(Template& filled) {
  return [&filled](OutputSink& sink) { return filled.write(sink) && sink.write("\n"); };
}

Error Refuse(std::string message) {
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

// One action per column of the header: LABEL for its text, LABEL@NAME for an attribute.
Error ColumnActions(const std::string& csvName, const std::vector<std::string>& columns,
                    std::vector<Action>& actions) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string& column = columns[i];
    if (column.empty()) {
      return Refuse(csvName + ": column " + std::to_string(i + 1) + " of the header has no name");
    }
    Action action;
    std::string_view label, name;
    if (SplitLabelAndAttribute(column, label, name)) {
      action.kind = filler::ActionKind::Attribute;
      action.label = label;
      action.attribute = name;
    } else {
      action.kind = filler::ActionKind::Text;
      action.label = column;
    }
    actions.push_back(std::move(action));
  }
  return {};
}

std::string RowPrefix(const std::string& csvName, std::uint64_t row, long long line) {
  return csvName + ": row " + std::to_string(row) + " (line " + std::to_string(line) + "): ";
}

}  // namespace

Error WriteOneDocument(const Arguments& args) {
  filler::TemplateResult read = ReadTemplate(args.templatePath, args.actions);
  if (read.err) return std::move(read.err);
  OutputFiles files;
  DocumentWriter writer = WriterOf(*read.filled);
  if (args.output && *args.output != "-") return files.write(*args.output, writer);
  return files.writeTo(STDOUT_FILENO, "standard output", writer);
}

Error WriteDocumentPerRow(const Arguments& args) {
  Input rows;
  if (Error err = rows.open(*args.rows)) return err;
  CsvReader csv(rows.source(), rows.name());
  CsvReader::Status status = csv.next();
  if (status == CsvReader::Status::Failed) return csv.error();
  if (status == CsvReader::Status::End)
    return Refuse(rows.name() + ": no header row: the file is empty");
  const std::vector<std::string> columns(csv.cells().begin(), csv.cells().end());

  std::vector<Action> actions = args.actions;
  const std::size_t firstColumn = actions.size();
  if (Error err = ColumnActions(rows.name(), columns, actions)) return err;
  OutPattern pattern;
  {
    std::vector<std::string_view> names(columns.begin(), columns.end());
    if (Error err = OutPattern::Parse(*args.outPattern, names, pattern)) return err;
  }

  filler::TemplateResult read = ReadTemplate(args.templatePath, actions);
  if (read.err) return std::move(read.err);
  Template& filled = *read.filled;

  OutputFiles files;
  FolderBeneath folder(pattern.folderEnd());
  OutputPlace place;
  const DocumentWriter writer = WriterOf(filled);
  Progress progress(STDERR_FILENO);
  std::string path;
  std::uint64_t row = 0;
  auto rowError = [&](Error err) {
    progress.interrupt();
    return Refuse(RowPrefix(rows.name(), row, csv.line()) + err.message());
  };
  while ((status = csv.next()) == CsvReader::Status::Record) {
    ++row;
    std::span<const std::string_view> cells = csv.cells();
    if (cells.size() != columns.size()) {
      return rowError(Refuse(std::to_string(cells.size()) +
                             (cells.size() == 1 ? " cell" : " cells") + ", but the header has " +
                             std::to_string(columns.size())));
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (Error err = filled.set(firstColumn + i, cells[i])) return rowError(std::move(err));
    }
    if (Error err = pattern.expand(row, cells, path)) return rowError(std::move(err));
    if (Error err = folder.open(path, place)) return rowError(std::move(err));
    if (Error err = files.write(place, path, writer)) {
      progress.interrupt();
      return err;
    }
    progress.rowDone();
  }
  if (status == CsvReader::Status::Failed) {
    progress.interrupt();
    return csv.error();
  }
  progress.finish();
  return {};
}

}  // namespace svgfill::merge
