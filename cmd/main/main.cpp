// svgfill FILE: fills the template in FILE with the label "foo" renamed to "bar" and prints it.
#include <unistd.h>

#include <string>

#include "common/error_report.h"
#include "common/failure_output.h"
#include "common/file_error.h"
#include "common/file_source.h"
#include "common/out_of_memory.h"
#include "svgfill/filler/fill.h"
#include "svgfill/xmltree/sinks.h"

namespace svgfill {

// The command, run by RunCommand; with a name of its own in a linked program, so that the stack
// trace of a dynamically linked build names it.
int Main(int argc, char** argv) {
  if (argc < 2) {
    // The status tells what happened; a failed write of the message changes nothing.
    static_cast<void>(xmltree::FdSink(STDERR_FILENO).write("usage: svgfill FILE\n"));
    return 2;
  }
  std::string path = argv[1];

  Error error;
  int fd = cmd::OpenForReading(path, error);
  if (fd < 0) cmd::FailureOutput(error);

  filler::FillTable data{{"foo", "bar"}};
  xmltree::FdSource file = cmd::FileSource(fd, path);
  // The document goes to standard output as it is written; nothing is written before the whole
  // document has been read and filled.
  xmltree::FdSink out(STDOUT_FILENO);
  Error err = filler::Fill(file, data, out);
  if (err && cmd::ReportOf(err.kind()) != cmd::ErrorReport::OutputFailed) cmd::FailureOutput(err);
  // A document that did not reach standard output whole is a failure like any other: on a full
  // disk or a closed output the status must not say that it was written.
  if (err || !out.write("\n"))
    cmd::FailureOutput(cmd::WriteError("standard output", out.errorNumber()));
  return 0;
}

}  // namespace svgfill

int main(int argc, char** argv) {
  return svgfill::cmd::RunCommand(svgfill::cmd::Command::Svgfill, svgfill::Main, argc, argv);
}
