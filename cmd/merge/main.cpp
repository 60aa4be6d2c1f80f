// svgfill-merge: fills the labelled elements of an SVG template with names, texts and attribute
// values from the command line, once or for every row of a CSV or JSON file.
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "code_drawer.h"
#include "common/file_error.h"
#include "common/out_of_memory.h"
#include "run.h"
#include "svgfill/render/render.h"
#include "svgfill/version.h"
#include "svgfill/xmltree/sinks.h"

namespace {

int Print(std::string_view text) {
  svgfill::xmltree::FdSink out(STDOUT_FILENO);
  if (out.write(text)) return 0;
  svgfill::merge::PrintMessage(
      svgfill::cmd::WriteError("standard output", out.errorNumber()).message());
  return 2;
}

int Main(int argc, char** argv) {
  using namespace svgfill::merge;
  std::vector<std::string_view> argList(argv + 1, argv + argc);
  ParsedArguments parsed = ParseArguments(argList);
  if (parsed.err) {
    PrintMessage(parsed.err.message());
    return 2;
  }
  const Arguments& args = parsed.args;
  if (args.help) return Print(HelpText());
  if (args.version) {
    const std::string drawing = svgfill::render::BuiltIn()
                                    ? svgfill::render::Backend()
                                    : std::string("not built in (.pdf and .png are refused)");
    const std::string codes = svgfill::merge::DrawsCodes()
                                  ? std::string("zint")
                                  : std::string("not built in (LABEL@code: is refused)");
    return Print("svgfill-merge " + std::string(svgfill::Version()) + "\nrendering: " + drawing +
                 "\ncodes: " + codes + "\n");
  }
  return Run(args);
}

}  // namespace

// An allocation of the command's own that fails (a huge row, a long path) throws; by the time
// it is caught, what the merge held is released and a temporary file it was writing is removed.
int main(int argc, char** argv) {
  return svgfill::cmd::RunCommand(svgfill::cmd::Command::Merge, Main, argc, argv);
}
