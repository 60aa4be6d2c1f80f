#include "run.h"

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
#include "code_drawer.h"
#include "document_links.h"
#include "image_links.h"
#include "common/error_report.h"
#include "common/file_error.h"
#include "common/file_source.h"
#include "out_pattern.h"
#include "output_file.h"
#include "progress.h"
#include "report.h"
#include "row_table.h"
#include "safe_path.h"
#include "svgfill/filler/template.h"
#include "svgfill/xmltree/names.h"
#include "svgfill/xmltree/sinks.h"
#include "text_display.h"

namespace svgfill::merge {

namespace {

using filler::Action;
using filler::Template;

constexpr std::size_t kShownMessages = 20;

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

// Counts what passes, to tell an empty template from a malformed one.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(ByteSource& source) : source_(source) {}
  ReadResult read(std::span<unsigned char> buffer) override {
    ReadResult r = source_.read(buffer);
    count_ += r.count;
    return r;
  }
  [[nodiscard]] std::size_t count() const noexcept { return count_; }

 private:
  ByteSource& source_;
  std::size_t count_ = 0;
};

// The reader's errors name the template: "badge.svg: line 3: unexpected EOF".
Error TemplateError(const std::string& name, const Error& err, std::size_t bytesRead) {
  switch (cmd::ReportOf(err.kind())) {
    case cmd::ErrorReport::DocumentRefused: {
      if (bytesRead == 0) return Error(ErrorKind::InvalidDocument, name + ": the file is empty");
      std::string message = UserMessage(err);
      constexpr std::string_view kSyntax = "XML syntax error on line ";
      if (message.starts_with(kSyntax)) {
        message = "line " + message.substr(kSyntax.size());
      }
      return Error(err.kind(), name + ": " + message);
    }
    default:
      return Error(err.kind(), UserMessage(err));
  }
}

struct ReadTemplateResult {
  std::unique_ptr<Template> filled;
  Error err;
};

ReadTemplateResult ReadTemplate(const std::string& path, const std::vector<Action>& actions) {
  static const CodeDrawer drawer;
  Input input;
  if (Error err = input.open(path)) return {nullptr, std::move(err)};
  CountingSource counted(input.source());
  filler::TemplateResult read = Template::Read(counted, actions, &drawer);
  if (read.err) return {nullptr, TemplateError(input.name(), read.err, counted.count())};
  return {std::move(read.filled), {}};
}

// The document and the line feed that svgfill writes after it.
DocumentWriter WriterOf(Template& filled) {
  return [&filled](OutputSink& sink) { return filled.write(sink) && sink.write("\n"); };
}

Error Refuse(std::string message) {
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

int Fail(const Error& err) {
  return cmd::Fail(cmd::Command::Merge, err);
}

std::string OptionDisplay(const Action& action, std::string_view option) {
  switch (action.kind) {
    case filler::ActionKind::Rename:
      return "--rename " + xmltree::QuoteString(action.label);
    case filler::ActionKind::Text:
      return "--text " + xmltree::QuoteString(action.label);
    case filler::ActionKind::StyleProperty:
      return "--attr " + xmltree::QuoteString(action.label + "@style:" + action.attribute);
    case filler::ActionKind::Code:
      return "--attr " + xmltree::QuoteString(action.label + "@code:" + action.attribute);
    case filler::ActionKind::Visibility:
      if (option != "--attr") return std::string(option) + " " + xmltree::QuoteString(action.label);
      return "--attr " + xmltree::QuoteString(action.label + "@visible");
    case filler::ActionKind::Attribute:
      break;
  }
  return "--attr " + xmltree::QuoteString(action.label + "@" + action.attribute);
}

// One action per column of the header: LABEL for its text, LABEL@NAME for an attribute.
Error ColumnActions(const RowTable& rows, MergePlan& plan) {
  for (std::size_t i = 0; i < rows.columns.size(); ++i) {
    const std::string& column = rows.columns[i];
    if (column.empty()) {
      return Refuse(rows.name + ": column " + std::to_string(i + 1) + " of the header has no name");
    }
    Action action;
    std::string_view label, name;
    if (SplitLabelAndAttribute(column, label, name)) {
      action = ActionOfColumn(label, name);
    } else {
      action.kind = filler::ActionKind::Text;
      action.label = column;
    }
    plan.actions.push_back(std::move(action));
    plan.origins.push_back({true, i, rows.name + ": column " + ShowText(column)});
  }
  return {};
}

void PrintFindings(const Findings& findings) {
  const std::vector<std::string>& messages = findings.messages();
  for (std::size_t i = 0; i < messages.size() && i < kShownMessages; ++i) PrintMessage(messages[i]);
  if (messages.size() > kShownMessages) {
    PrintMessage("and " + std::to_string(messages.size() - kShownMessages) +
                 " more errors (--check --json lists them all)");
  }
}

// "2, 5-7, 9": the rows as ranges.
std::string RowList(const std::vector<std::uint64_t>& rows) {
  std::string out;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(rows[i]);
    if (j > i) out += "-" + std::to_string(rows[j]);
    i = j + 1;
  }
  return out;
}

int Print(std::string_view text) {
  xmltree::FdSink out(STDOUT_FILENO);
  if (out.write(text)) return 0;
  PrintMessage(cmd::WriteError("standard output", out.errorNumber()).message());
  return 2;
}

int Report(const Template& filled, const MergePlan& plan, const Findings& findings, bool json) {
  int status =
      Print(json ? CheckReportJson(filled, plan, findings) : CheckReport(filled, plan, findings));
  PrintFindings(findings);
  return findings.empty() && status == 0 ? 0 : 2;
}

int WriteOneDocument(const Arguments& args, MergePlan& plan) {
  ReadTemplateResult read = ReadTemplate(args.templatePath, plan.actions);
  if (read.err) return Fail(read.err);
  Template& filled = *read.filled;
  Findings findings;
  CheckActions(filled, plan, args.allowMissing, findings);
  DocumentLinks links;
  links.prepare(filled, plan, {}, args.embedImages, findings);
  if (args.check) return Report(filled, plan, findings, args.json);
  if (!findings.empty()) {
    PrintFindings(findings);
    return 2;
  }
  const bool toFile = args.output && *args.output != "-";
  std::optional<std::string> folder;
  if (toFile) folder = AbsolutePath({}, FolderOf(*args.output));
  if (Error err = links.apply(filled, plan, 0, folder)) return Fail(err);
  OutputFiles files;
  DocumentWriter writer = WriterOf(filled);
  Error err = toFile ? files.write(*args.output, writer)
                     : files.writeTo(STDOUT_FILENO, "standard output", writer);
  return err ? Fail(err) : 0;
}

int WriteDocumentPerRow(const Arguments& args, MergePlan& plan) {
  RowTable rows;
  {
    Input input;
    if (Error err = input.open(*args.rows)) return Fail(err);
    if (Error err = ReadRows(input.source(), *args.rows, input.name(),
                             {args.delimiter, args.rowsEncoding}, rows)) {
      return Fail(err);
    }
  }
  plan.rows = &rows;
  plan.firstColumn = plan.actions.size();
  if (Error err = ColumnActions(rows, plan)) return Fail(err);
  OutPattern pattern;
  if (args.outPattern) {
    std::vector<std::string_view> names(rows.columns.begin(), rows.columns.end());
    if (Error err = OutPattern::Parse(*args.outPattern, names, pattern)) return Fail(err);
    plan.pattern = &pattern;
  }

  ReadTemplateResult read = ReadTemplate(args.templatePath, plan.actions);
  if (read.err) return Fail(read.err);
  Template& filled = *read.filled;

  Findings findings;
  CheckActions(filled, plan, args.allowMissing, findings);
  DocumentLinks links;
  links.prepare(filled, plan, *args.rows, args.embedImages, findings);
  CheckRows(filled, args.only, links, plan, findings);
  if (args.check) return Report(filled, plan, findings, args.json);
  if (findings.generalCount() > 0 || (!findings.empty() && !args.keepGoing)) {
    PrintFindings(findings);
    return 2;
  }
  PrintFindings(findings);

  OutputFiles files;
  FolderBeneath folder(pattern.folderEnd());
  OutputPlace place;
  const DocumentWriter writer = WriterOf(filled);
  Progress progress(STDERR_FILENO);
  std::vector<std::uint64_t> skipped;
  const std::size_t columns = rows.columns.size();
  for (std::size_t i = 0; i < plan.selected.size(); ++i) {
    const std::uint64_t row = plan.selected[i];
    if (plan.refused[i]) {
      skipped.push_back(row);
      continue;
    }
    for (std::size_t c = 0; c < columns; ++c) {
      if (Error err = filled.set(plan.firstColumn + c, rows.cell(row, c))) {
        // The checks let only values through that the template takes.
        progress.interrupt();
        return Fail(Refuse(rows.name + ": " + rows.place(row) + ": " + UserMessage(err)));
      }
    }
    const std::string path(plan.path(i));
    if (!links.idle()) {
      if (Error err = links.apply(filled, plan, row, AbsolutePath({}, FolderOf(path)))) {
        progress.interrupt();
        if (err.kind() == ErrorKind::OutOfMemory) return Fail(err);
        return Fail(Refuse(rows.name + ": " + rows.place(row) + ": " + UserMessage(err)));
      }
    }
    if (Error err = folder.open(path, place)) {
      progress.interrupt();
      if (cmd::ReportOf(err.kind()) == cmd::ErrorReport::OutOfMemory) return Fail(err);
      return Fail(Refuse(rows.name + ": " + rows.place(row) + ": " + UserMessage(err)));
    }
    if (Error err = files.write(place, path, writer)) {
      progress.interrupt();
      return Fail(err);
    }
    progress.rowDone();
  }
  progress.finish();
  if (skipped.empty()) return 0;
  const std::size_t written = plan.selected.size() - skipped.size();
  PrintMessage("--keep-going: skipped " + std::string(skipped.size() == 1 ? "row " : "rows ") +
               RowList(skipped) + " (" + std::to_string(skipped.size()) + " of " +
               std::to_string(plan.selected.size()) + "); wrote " + std::to_string(written) +
               (written == 1 ? " file" : " files"));
  return 2;
}

}  // namespace

int Run(const Arguments& args) {
  MergePlan plan;
  plan.templatePath = args.templatePath;
  plan.templateName = args.templatePath == "-" ? "standard input" : args.templatePath;
  plan.actions = args.actions;
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    plan.origins.push_back({false, 0, OptionDisplay(plan.actions[i], args.actionOptions[i])});
  }
  return args.rows ? WriteDocumentPerRow(args, plan) : WriteOneDocument(args, plan);
}

}  // namespace svgfill::merge
