#include "failure_output.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "svgfill/xmltree/sinks.h"

namespace svgfill::cmd {

namespace {

// A frame as backtrace_symbols gives it, "binary(name+0x1f) [0x4011]", written as the function
// (demangled where it can be, "?" where the binary exports no name) and, indented below, where it is.
std::string DescribeFrame(std::string_view symbol) {
  std::size_t open = symbol.find('(');
  std::size_t close = symbol.find(')', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || close == std::string_view::npos) {
    return "?\n\t" + std::string(symbol);
  }
  std::string_view inside = symbol.substr(open + 1, close - open - 1);
  std::string name(inside.substr(0, inside.find('+')));
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      name.empty() ? nullptr : abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
      std::free);
  if (demangled != nullptr && status == 0) name = demangled.get();
  if (name.empty()) name = "?";
  return name + "\n\t" + std::string(symbol);
}

}  // namespace

void FailureOutput(const Error& error) {
  std::string text = "panic: ";
  for (char c : error.message()) {
    text += c;
    if (c == '\n') text += '\t';
  }
  text += "\n\n";
  void* frames[64];
  int count = ::backtrace(frames, 64);
  char** symbols = ::backtrace_symbols(frames, count);
  text += "stack trace:\n";
  for (int i = 0; i < count; ++i) {
    text += symbols != nullptr ? DescribeFrame(symbols[i]) : std::string("?");
    text += '\n';
  }
  std::free(symbols);
  // Nothing is left to report a failed write to; the status still says it.
  static_cast<void>(xmltree::FdSink(STDERR_FILENO).write(text));
  std::_Exit(2);
}

}  // namespace svgfill::cmd
