/*
 * Merges data into an SVG template and writes the result as SVG or as drawn files. Run registers
 * the fonts, turns the options into a MergePlan and hands it to one of two paths: one document
 * without a rows file, or a document or book page per row. Both read the template with the plan's
 * actions, gather problems in a Findings, and write only once the checks have let them through;
 * --check ends in a report instead. On the rows path RunInOrder has RowMakers produce results,
 * which a callback takes in order and writes. Functions that return int give the exit status.
 */
#include "run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
#include "descriptor.h"
#include "manifest.h"
#include "ordered_pipeline.h"
#include "output_kind.h"
#include "row_maker.h"
#include "sha256.h"
#include "threads.h"
#include "out_pattern.h"
#include "output_file.h"
#include "progress.h"
#include "report.h"
#include "row_table.h"
#include "safe_path.h"
#include "svgfill/filler/template.h"
#include "svgfill/render/fonts.h"
#include "svgfill/render/render.h"
#include "svgfill/xmltree/sources.h"
#include "svgfill/xmltree/names.h"
#include "svgfill/xmltree/sinks.h"
#include "text_display.h"

namespace svgfill::merge {

namespace {

using filler::Action;
using filler::Template;

// A limit on printed messages only; the Findings keeps them all.
constexpr std::size_t kShownMessages = 20;

// A file to read, or standard input for "-"; the descriptor is closed with it.
class Input {
 public:
  // Has to succeed before source() is called, since source_ is null until then. On failure owned_
  // stays false, so the destructor does not close the -1 left in fd_.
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
  // Standard input is left open: only a descriptor that open() obtained itself has owned_ set.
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

// Counts what passes, to tell an empty template from a malformed one, and keeps a copy of it
// when asked to, for the templates of other threads and the fonts' check.
class CountingSource final : public ByteSource {
 public:
  // A null `copy` means counting only. Both the source and the string are borrowed and have to
  // outlive this object.
  CountingSource(ByteSource& source, std::string* copy) : source_(source), copy_(copy) {}
  ReadResult read(std::span<unsigned char> buffer) override {
    ReadResult r = source_.read(buffer);
    // Goes by r.count whatever else the result says, so bytes delivered along with an error are
    // counted and copied too.
    count_ += r.count;
    if (copy_ != nullptr) copy_->append(reinterpret_cast<const char*>(buffer.data()), r.count);
    return r;
  }
  [[nodiscard]] std::size_t count() const noexcept { return count_; }

 private:
  ByteSource& source_;
  std::string* copy_;
  std::size_t count_ = 0;
};

// The reader's errors name the template: "badge.svg: line 3: unexpected EOF".
Error TemplateError(const std::string& name, const Error& err, std::size_t bytesRead) {
  switch (cmd::ReportOf(err.kind())) {
    case cmd::ErrorReport::DocumentRefused: {
      // Comes before the message is looked at: with no byte read, a parser's complaint about
      // syntax would mislead.
      if (bytesRead == 0) return Error(ErrorKind::InvalidDocument, name + ": the file is empty");
      std::string message = UserMessage(err);
      constexpr std::string_view kSyntax = "XML syntax error on line ";
      if (message.starts_with(kSyntax)) {
        message = "line " + message.substr(kSyntax.size());
      }
      return Error(err.kind(), name + ": " + message);
    }
    default:
      // Errors that are not about the document's content, such as a failed read, keep their text
      // without the template's name in front.
      return Error(err.kind(), UserMessage(err));
  }
}

// Either `filled` is set and `err` is empty, or `filled` is null and `err` tells why; callers test
// `err` before they dereference.
struct ReadTemplateResult {
  std::unique_ptr<Template> filled;
  Error err;
};

// Shared by every template, including those that worker threads read. Templates are given its
// address, so it lives at namespace scope and outlasts them.
const CodeDrawer kDrawer;

// Reads the template at `path`; its bytes also into `bytes` when that is not null.
ReadTemplateResult ReadTemplate(const std::string& path, const std::vector<Action>& actions,
                                std::string* bytes) {
  // The input and the counter end with this call, so the template returned must not depend on them
  // afterwards; `bytes` belongs to the caller and stays.
  Input input;
  if (Error err = input.open(path)) return {nullptr, std::move(err)};
  CountingSource counted(input.source(), bytes);
  filler::TemplateResult read = Template::Read(counted, actions, &kDrawer);
  if (read.err) return {nullptr, TemplateError(input.name(), read.err, counted.count())};
  return {std::move(read.filled), {}};
}

// The document and the line feed that svgfill writes after it.
DocumentWriter WriterOf(Template& filled) {
  // Holds the template by reference, so the writer must not be called after the template is moved
  // or destroyed. If the document cannot be written, the line feed is not tried.
  return [&filled](OutputSink& sink) { return filled.write(sink) && sink.write("\n"); };
}

Error Refuse(std::string message) {
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

int Fail(const Error& err) {
  return cmd::Fail(cmd::Command::Merge, err);
}

// Rebuilds the option from the parsed action, for messages. A style property `fill` on label
// `title` is shown as --attr with title@style:fill, a plain attribute of that name as title@fill.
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
      // Visibility can be asked for by more than one option, so the action alone does not tell
      // which was typed; `option` does.
      if (option != "--attr") return std::string(option) + " " + xmltree::QuoteString(action.label);
      return "--attr " + xmltree::QuoteString(action.label + "@visible");
    case filler::ActionKind::Attribute:
      break;
  }
  return "--attr " + xmltree::QuoteString(action.label + "@" + action.attribute);
}

// One action per column of the header: LABEL for its text, LABEL@NAME for an attribute.
Error ColumnActions(const RowTable& rows, MergePlan& plan) {
  // Adds one action and one origin per column, in header order, so the two lists stay parallel. As
  // plan.firstColumn was taken just before the call, column i is action firstColumn + i: after two
  // actions from options, the header's second column (i = 1) is action 3.
  for (std::size_t i = 0; i < rows.columns.size(); ++i) {
    const std::string& column = rows.columns[i];
    if (column.empty()) {
      // Columns are counted from 1 in messages but from 0 in the origin's index.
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
  // With 25 messages the first 20 are printed and then "and 5 more errors"; with exactly 20 there
  // is no closing line. No findings print nothing, so callers need not test for that.
  if (messages.size() > kShownMessages) {
    PrintMessage("and " + std::to_string(messages.size() - kShownMessages) +
                 " more errors (--check --json lists them all)");
  }
}

// "2, 5-7, 9": the rows as ranges.
std::string RowList(const std::vector<std::uint64_t>& rows) {
  std::string out;
  for (std::size_t i = 0; i < rows.size();) {
    // i is the start of a run and j its last row. For 2, 5, 6, 7, 9 the runs start at indices 0, 1
    // and 4; the second stops at index 3 because 9 is not 7 + 1. The rows have to be in ascending
    // order to be joined into ranges.
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(rows[i]);
    if (j > i) out += "-" + std::to_string(rows[j]);
    i = j + 1;
  }
  return out;
}

// Gives 0 when all the text went out and 2 when standard output refused it, which Report combines
// with its own status.
int Print(std::string_view text) {
  xmltree::FdSink out(STDOUT_FILENO);
  if (out.write(text)) return 0;
  PrintMessage(cmd::WriteError("standard output", out.errorNumber()).message());
  return 2;
}

int Report(const Template& filled, const MergePlan& plan, const Findings& findings,
           const Arguments& args, const std::vector<std::string>& missingFonts) {
  const OutputFacts output{args.kind, plan.book, missingFonts, args.shard.has_value()};
  // Findings are printed even when the report itself could not be. The status is 0 only when the
  // report was written and nothing was found.
  int status = Print(args.json ? CheckReportJson(filled, plan, findings, output)
                               : CheckReport(filled, plan, findings, output));
  PrintFindings(findings);
  return findings.empty() && status == 0 ? 0 : 2;
}

DrawOptions DrawOptionsOf(const Arguments& args) {
  DrawOptions options;
  options.kind = args.kind;
  options.dpi = args.dpi.value_or(96);
  options.background = args.background.value_or("");
  return options;
}

// The font families the template asks for that no font has; none in a build that cannot draw.
std::vector<std::string> MissingFamilies(const std::string& templateBytes) {
  // Empty bytes mean that the caller did not keep a copy, which happens for SVG output without
  // --check, where no font is needed.
  if (!render::BuiltIn() || templateBytes.empty()) return {};
  render::MissingFontsResult missing = render::MissingFonts(templateBytes);
  if (missing.err) return {};  // the renderer's refusal of the document is told when it draws
  return std::move(missing.families);
}

// Whether a file can be written at `path` later: not a folder, in a folder that is there.
Error CheckWritableFile(const std::string& path) {
  struct stat st {};
  // A failing stat is no error here, because a file not yet there is the usual case. An existing
  // folder is refused with EISDIR, as opening it for writing would be.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return cmd::FileError("open", path, EISDIR);
  }
  const std::string folder = FolderOf(path);
  // A bare file name has an empty folder part, which stands for the current folder. O_PATH gets a
  // handle without needing read permission on the folder, and O_DIRECTORY refuses anything that is
  // not one.
  Descriptor opened(
      ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid()) return cmd::FileError("open", path, errno);
  return {};
}

// What the output asks of the checks: a build that draws, options the drawing takes, the
// fonts the template asks for, a folder for the manifest.
void CheckOutput(const Arguments& args, const std::vector<std::string>& missingFonts,
                 Findings& findings) {
  // Missing fonts become findings only for drawn output. For SVG they reach just the report of
  // --check, since no text is drawn here.
  if (IsDrawn(args.kind)) {
    if (Error err = render::CheckPngOptions(DrawOptionsOf(args).png())) {
      findings.add(std::string(args.dpi ? "--dpi" : "--background") + ": " + UserMessage(err));
    }
    for (const std::string& family : missingFonts) {
      findings.add(ShowText(args.templatePath == "-" ? "standard input" : args.templatePath) +
                   ": no installed font has the family " + ShowText(family) +
                   " that the template asks for, so another would take its place (--fonts DIR "
                   "adds a folder of fonts)");
    }
  }
  if (args.manifest) {
    if (Error err = CheckWritableFile(*args.manifest))
      findings.add("--manifest: " + UserMessage(err));
  }
}

int WriteOneDocument(const Arguments& args, MergePlan& plan) {
  std::string templateBytes;
  // MissingFamilies needs the raw bytes; a plain SVG run skips the copy.
  const bool keepBytes = IsDrawn(args.kind) || args.check;
  ReadTemplateResult read =
      ReadTemplate(args.templatePath, plan.actions, keepBytes ? &templateBytes : nullptr);
  if (read.err) return Fail(read.err);
  Template& filled = *read.filled;
  Findings findings;
  CheckActions(filled, plan, args.allowMissing, findings);
  DocumentLinks links;
  links.prepare(filled, plan, {}, args.embedImages, findings);
  const std::vector<std::string> missingFonts = MissingFamilies(templateBytes);
  CheckOutput(args, missingFonts, findings);
  const bool toFile = args.output && *args.output != "-";
  // Where the written document will stand, for links.apply: a fixed folder for drawings, the
  // output's absolute folder for a file, and no value for SVG on standard output, which has no
  // place of its own.
  std::optional<std::string> folder;
  if (IsDrawn(args.kind)) {
    folder = std::string(kDrawingFolder);
  } else if (toFile) {
    folder = AbsolutePath({}, FolderOf(*args.output));
  }
  const DrawOptions options = DrawOptionsOf(args);
  RowResult drawn;
  // The template is filled and drawn only if every check before this passed. Under --check this
  // still happens, so that a refusal by the renderer shows up in the report.
  if (findings.empty()) {
    if (Error err = links.apply(filled, plan, 0, folder)) return Fail(err);
    if (IsDrawn(args.kind)) {
      std::string svg;
      xmltree::StringSink sink(svg);
      // The sink fills a string in memory, so its refusal is taken as memory running out.
      if (!WriterOf(filled)(sink)) return Fail(OutOfMemoryError());
      DrawDocument(svg, options, drawn);
      // A refusal by the renderer joins the findings, to be told with them; running out of memory
      // says nothing about the template and ends the run at once.
      if (drawn.err && drawn.err.kind() != ErrorKind::OutOfMemory) {
        findings.add(plan.templateName + ": " + UserMessage(drawn.err));
      } else if (drawn.err) {
        return Fail(drawn.err);
      }
    }
  }
  if (args.check) return Report(filled, plan, findings, args, missingFonts);
  if (!findings.empty()) {
    PrintFindings(findings);
    return 2;
  }
  OutputFiles files;
  DocumentWriter writer = WriterOf(filled);
  // The bytes drawn above are written as they are, so the document is not rendered a second time.
  if (IsDrawn(args.kind)) {
    writer = [&drawn](OutputSink& sink) { return sink.write(drawn.bytes); };
  }
  Error err = toFile ? files.write(*args.output, writer)
                     : files.writeTo(STDOUT_FILENO, "standard output", writer);
  return err ? Fail(err) : 0;
}

// Counts and hashes what passes to the sink, for the manifest's line of a book.
class HashingSink final : public OutputSink {
 public:
  explicit HashingSink(OutputSink& out) : out_(out) {}
  bool write(std::string_view piece) override {
    // Counted before the sink has accepted the piece, so the totals mean something only once every
    // write has succeeded.
    digest_.update(piece);
    bytes_ += piece.size();
    return out_.write(piece);
  }
  [[nodiscard]] std::uint64_t bytes() const noexcept { return bytes_; }
  [[nodiscard]] std::string hexDigest() { return digest_.hexDigest(); }

 private:
  OutputSink& out_;
  Sha256 digest_;
  std::uint64_t bytes_ = 0;
};

// The slice of plan.selected that --shard names: contiguous, the sizes differing by one at most.
void ApplyShard(const Arguments& args, MergePlan& plan) {
  const std::size_t count = plan.selected.size();
  plan.shardBegin = 0;
  plan.shardEnd = count;
  if (!args.shard) return;
  // count * k / n without overflow: n and k are below 2^32.
  const std::uint64_t n = args.shard->count;
  const auto slice = [&](std::uint64_t k) {
    // Splits count into whole and remaining parts so that no product grows too large. For 10 rows
    // in 3 shards the bounds are 0, 3, 6 and 10: for k = 2, 3 * 2 + 1 * 2 / 3 = 6. Each shard
    // begins where the one before ends, so no row is lost or written twice.
    return static_cast<std::size_t>(count / n * k + count % n * k / n);
  };
  plan.shardBegin = slice(args.shard->index - 1);
  plan.shardEnd = slice(args.shard->index);
}

// The threads that fill and draw: -j, or by default every usable core for a file per row. An
// SVG document costs less to fill and write than to hand between threads, so .svg takes one;
// the pages of one PDF are drawn in order on the writing thread, so a book takes two, one
// filling and reading rows while the other draws (more gained nothing when measured).
std::size_t ThreadsFor(const Arguments& args, bool book, std::size_t rows) {
  std::size_t threads = args.jobs;
  if (threads == 0) {
    threads = !IsDrawn(args.kind) ? 1 : book ? std::min(2u, UsableCores()) : UsableCores();
  }
  // No more threads than rows, but at least one even for no rows, because makers[0] is filled
  // unconditionally.
  return std::max<std::size_t>(1, std::min(threads, rows));
}

int WriteDocumentPerRow(const Arguments& args, MergePlan& plan) {
  RowTable rows;
  {
    // The inner scope closes the rows file as soon as its rows are in memory.
    Input input;
    if (Error err = input.open(*args.rows)) return Fail(err);
    if (Error err = ReadRows(input.source(), *args.rows, input.name(),
                             {args.delimiter, args.rowsEncoding}, rows)) {
      return Fail(err);
    }
  }
  // The plan now points at locals of this function (`rows`, and `pattern` below), so it must not
  // be used after the return; Run only passes the status on.
  plan.rows = &rows;
  plan.firstColumn = plan.actions.size();
  if (Error err = ColumnActions(rows, plan)) return Fail(err);
  OutPattern pattern;
  if (args.outPattern) {
    std::vector<std::string_view> names(rows.columns.begin(), rows.columns.end());
    if (Error err = OutPattern::Parse(*args.outPattern, names, pattern)) return Fail(err);
    plan.pattern = &pattern;
    // A PDF pattern without placeholders names the same path for every row, so the rows become
    // pages of one file.
    plan.book = args.kind == OutputKind::Pdf && !pattern.hasPlaceholders();
  }

  // Other threads read their templates from the same bytes; the fonts are checked in them.
  std::string templateBytes;
  // Several threads arise by default only for drawn output; for SVG they take -j above 1. These
  // conditions therefore cover every case in which another worker has to read the template again.
  const bool keepBytes = IsDrawn(args.kind) || args.check || args.jobs > 1;
  ReadTemplateResult read =
      ReadTemplate(args.templatePath, plan.actions, keepBytes ? &templateBytes : nullptr);
  if (read.err) return Fail(read.err);

  Findings findings;
  DocumentLinks links;
  CheckActions(*read.filled, plan, args.allowMissing, findings);
  links.prepare(*read.filled, plan, *args.rows, args.embedImages, findings);
  CheckRows(*read.filled, args.only, links, plan, findings);
  const std::vector<std::string> missingFonts = MissingFamilies(templateBytes);
  CheckOutput(args, missingFonts, findings);
  // Slices plan.selected, so it has to come after the checks of the rows. plan.refused is indexed
  // by position in plan.selected, not by row number.
  ApplyShard(args, plan);
  std::vector<std::size_t> todo;  // the rows to write, as indices into plan.selected
  for (std::size_t i = plan.shardBegin; i < plan.shardEnd; ++i) {
    if (!plan.refused[i]) todo.push_back(i);
  }
  if (plan.book && todo.empty() && findings.generalCount() == 0 && plan.pattern != nullptr) {
    findings.add(rows.name + ": no row to write as a page of " + ShowText(*args.outPattern));
  }

  DrawOptions options = DrawOptionsOf(args);
  options.book = plan.book;
  // The first row drawn before anything is written, so that a template the renderer refuses
  // (its page size, say) is told as the checks tell their findings.
  if (IsDrawn(args.kind) && findings.generalCount() == 0 && !todo.empty() && args.check) {
    // The maker takes the template over, and release() hands it back because Report reads it next.
    RowMaker first(std::move(read.filled), links, plan, options);
    RowResult drawn;
    first.make(todo.front(), drawn);
    if (drawn.err.kind() == ErrorKind::OutOfMemory) return Fail(drawn.err);
    if (drawn.err) findings.add(UserMessage(drawn.err));
    read.filled = first.release();
  }
  if (args.check) return Report(*read.filled, plan, findings, args, missingFonts);
  // General findings stop the merge in any case; with --keep-going, findings that concern single
  // rows only are printed, and the remaining rows are written.
  if (findings.generalCount() > 0 || (!findings.empty() && !args.keepGoing)) {
    PrintFindings(findings);
    return 2;
  }
  PrintFindings(findings);

  const std::size_t threads = ThreadsFor(args, plan.book, todo.size());
  if (threads > 1 && IsDrawn(args.kind)) KeepFreedMemory();
  // Each thread's maker, made by that thread as it starts: the first with the template read.
  std::vector<std::unique_ptr<RowMaker>> makers(threads);
  makers[0] = std::make_unique<RowMaker>(std::move(read.filled), links, plan, options);
  const MakeRow make = [&](std::size_t worker, std::size_t item, RowResult& result) {
    // Each worker touches only its own slot, and the vector keeps its size, so no lock is needed.
    // A failure to read the copy travels in the result, and the consumer below stops on it.
    if (!makers[worker]) {
      xmltree::MemorySource source(templateBytes);
      filler::TemplateResult copy = Template::Read(source, plan.actions, &kDrawer);
      if (copy.err) {
        result.err = copy.err;
        return;
      }
      makers[worker] = std::make_unique<RowMaker>(std::move(copy.filled), links, plan, options);
    }
    makers[worker]->make(todo[item], result);
  };

  OutputFiles files;
  FolderBeneath folder(pattern.folderEnd());
  OutputPlace place;
  Progress progress(STDERR_FILENO);
  Manifest manifest;
  Error failed;  // the error that stopped the merge
  const std::size_t window = threads * 4;

  if (plan.book) {
    const std::string path(plan.path(todo.front()));
    std::uint64_t bookBytes = 0;
    std::string bookDigest;
    // Runs inside files.write, so all pages are made and drawn while the file is being written.
    // Errors leave by two ways: `failed` takes those of rows and drawing, and a refused write is
    // told by files.write.
    const DocumentWriter writer = [&](OutputSink& sink) {
      HashingSink hashed(sink);
      render::PdfBook book(hashed);
      RunInOrder(todo.size(), threads, window, make, [&](std::size_t, RowResult& result) {
        if (!result.err) result.err = book.add(*result.page);
        if (result.err) {
          // A sink that refused bytes tells its own error, through the file's writer.
          if (result.err.kind() != ErrorKind::Write) failed = std::move(result.err);
          return false;
        }
        progress.rowDone();
        return true;
      });
      if (failed) return false;
      if (Error err = book.finish()) {
        if (err.kind() != ErrorKind::Write) failed = std::move(err);
        return false;
      }
      // Read after finish(), which writes the end of the PDF; taken earlier, size and digest would
      // not match the file.
      bookBytes = hashed.bytes();
      bookDigest = hashed.hexDigest();
      return true;
    };
    Error err = folder.open(path, place);
    if (!err) err = files.write(place, path, writer);
    progress.interrupt();
    // `failed` goes first: when the writer returned false because of a row, that is the cause, and
    // `err` only its consequence.
    if (failed) return Fail(failed);
    if (err) {
      if (cmd::ReportOf(err.kind()) == cmd::ErrorReport::OutOfMemory) return Fail(err);
      return Fail(err.kind() == ErrorKind::Write ? err : Refuse(UserMessage(err)));
    }
    // Each page's row gets its own manifest line, all with the same path, size and digest of the
    // whole book.
    for (std::size_t i : todo) manifest.add(plan.selected[i], path, bookBytes, bookDigest);
  } else {
    RunInOrder(todo.size(), threads, window, make, [&](std::size_t item, RowResult& result) {
      const std::size_t i = todo[item];
      const std::uint64_t row = plan.selected[i];
      if (result.err) {
        failed = std::move(result.err);
        return false;
      }
      const std::string path(plan.path(i));
      if (Error err = folder.open(path, place)) {
        if (cmd::ReportOf(err.kind()) == cmd::ErrorReport::OutOfMemory) {
          failed = std::move(err);
        } else {
          failed = Refuse(rows.name + ": " + rows.place(row) + ": " + UserMessage(err));
        }
        return false;
      }
      const std::string& bytes = result.bytes;
      if (Error err =
              files.write(place, path, [&bytes](OutputSink& sink) { return sink.write(bytes); })) {
        failed = std::move(err);
        return false;
      }
      // Added only after the write succeeded, so the manifest does not list a file that failed.
      if (args.manifest) manifest.add(row, path, bytes.size(), Sha256Hex(bytes));
      progress.rowDone();
      return true;
    });
  }
  // The manifest tells the files written, also those before a row that failed.
  if (args.manifest) {
    if (Error err = files.write(*args.manifest, [&manifest](OutputSink& sink) {
          return sink.write(manifest.text());
        })) {
      progress.interrupt();
      // An earlier error is kept, as it is what stopped the merge; one from the manifest is told
      // only when there was none.
      if (!failed) failed = std::move(err);
    }
  }
  if (failed) {
    progress.interrupt();
    return Fail(failed);
  }
  progress.finish();
  std::vector<std::uint64_t> skipped;
  for (std::size_t i = plan.shardBegin; i < plan.shardEnd; ++i) {
    if (plan.refused[i]) skipped.push_back(plan.selected[i]);
  }
  if (skipped.empty()) return 0;
  const std::size_t written = todo.size();
  const std::size_t considered = plan.shardEnd - plan.shardBegin;
  // For 10 rows with 3 and 4 refused this tells "skipped rows 3-4 (2 of 10); wrote 8 files". The
  // status is still 2, so that a script notices the incomplete merge.
  PrintMessage("--keep-going: skipped " + std::string(skipped.size() == 1 ? "row " : "rows ") +
               RowList(skipped) + " (" + std::to_string(skipped.size()) + " of " +
               std::to_string(considered) + "); wrote " +
               (plan.book ? std::to_string(written) + (written == 1 ? " page" : " pages")
                          : std::to_string(written) + (written == 1 ? " file" : " files")));
  return 2;
}

}  // namespace

int Run(const Arguments& args) {
  // Told before any file is opened, since no input could make the output possible.
  if (IsDrawn(args.kind) && !render::BuiltIn()) {
    return Fail(Refuse("this svgfill-merge cannot write ." + std::string(NameOf(args.kind)) +
                       " files: it was built without librsvg and cairo (svgfill-merge --version "
                       "tells)"));
  }
  // Has to precede reading the template, because the search for missing families and the drawing
  // both depend on the fonts known by then.
  for (const std::string& folder : args.fontFolders) {
    if (Error err = render::AddFontFolder(folder))
      return Fail(Refuse("--fonts: " + UserMessage(err)));
  }
  MergePlan plan;
  plan.templatePath = args.templatePath;
  plan.templateName = args.templatePath == "-" ? "standard input" : args.templatePath;
  plan.actions = args.actions;
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    // args.actionOptions has to hold an entry for each action, in the same order. `false` marks an
    // origin in the options, where ColumnActions puts `true` and a column index.
    plan.origins.push_back({false, 0, OptionDisplay(plan.actions[i], args.actionOptions[i])});
  }
  return args.rows ? WriteDocumentPerRow(args, plan) : WriteOneDocument(args, plan);
}

}  // namespace svgfill::merge
