// svgfill-merge: fills the labelled elements of an SVG template with names, texts and attribute
// values from the command line, once or for every row of a CSV file.
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "run.h"
#include "system_error.h"
#include "svgfill/version.h"
#include "svgfill/xmltree/sinks.h"

namespace {

// "svgfill-merge: MESSAGE" on one line of standard error (a tab after any line feed in it, as
// in a path that holds one), and status 2.
int Fail(const svgfill::Error& err) {
  std::string text = "svgfill-merge: ";
  for (char c : err.message()) {
    text += c;
    if (c == '\n') text += '\t';
  }
  text += '\n';
  (void)svgfill::xmltree::FdSink(STDERR_FILENO).write(text);
  return 2;
}

int Print(std::string_view text) {
  svgfill::xmltree::FdSink out(STDOUT_FILENO);
  if (out.write(text)) return 0;
  return Fail(svgfill::merge::SystemError("write", "standard output", out.errorNumber()));
}

// Said without making a string, which might need the memory that ran out.
int FailForWantOfMemory() {
  (void)svgfill::xmltree::FdSink(STDERR_FILENO).write("svgfill-merge: out of memory\n");
  return 2;
}

int Run(int argc, char** argv) {
  using namespace svgfill::merge;
  std::vector<std::string_view> argList(argv + 1, argv + argc);
  ParsedArguments parsed = ParseArguments(argList);
  if (parsed.err) return Fail(parsed.err);
  const Arguments& args = parsed.args;
  if (args.help) return Print(HelpText());
  if (args.version) return Print("svgfill-merge " + std::string(svgfill::Version()) + "\n");

  svgfill::Error err = args.rows ? WriteDocumentPerRow(args) : WriteOneDocument(args);
  if (err.kind() == svgfill::ErrorKind::OutOfMemory) return FailForWantOfMemory();
  return err ? Fail(err) : 0;
}

}  // namespace

// An allocation of the command's own that fails (a huge row, a long path) throws; by the time
// it is caught here, what the merge held is released and a temporary file it was writing is
// removed.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return FailForWantOfMemory();
}
