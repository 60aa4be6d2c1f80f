// svgfill FILE: fills the template in FILE with the label "foo" renamed to "bar" and prints it.
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "failure_output.h"
#include "file_source.h"
#include "svgfill/filler/fill.h"
#include "svgfill/xmltree/sinks.h"

namespace {

// The whole text, even when the system takes it in parts; a failure ends the write silently.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace svgfill;
  if (argc < 2) {
    WriteAll(STDERR_FILENO, "usage: svgfill FILE\n");
    return 2;
  }
  std::string path = argv[1];

  Error error;
  int fd = cmd::OpenForReading(path, error);
  if (fd < 0) cmd::FailureOutput(error);

  filler::FillTable data{{"foo", "bar"}};
  xmltree::FdSource file = cmd::FileSource(fd, path);
  // The document goes to standard output as it is written; nothing is written before the whole
  // document has been read and filled. The outcome of writing is not examined.
  xmltree::FdSink out(STDOUT_FILENO);
  Error err = filler::Fill(file, data, out);
  if (err && err.kind() != ErrorKind::Write) cmd::FailureOutput(err);
  if (!err) (void)out.write("\n");
  return 0;
}
