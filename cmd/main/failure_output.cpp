#include "failure_output.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace svgfill::cmd {

namespace {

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

// "binary(mangled+0x1f) [0x4011]" with the C++ name demangled where it can be.
std::string DescribeFrame(const char* symbol) {
  std::string_view s(symbol);
  std::size_t open = s.find('(');
  std::size_t plus = s.find('+', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || plus == std::string_view::npos || plus == open + 1) {
    return std::string(s);
  }
  std::string mangled(s.substr(open + 1, plus - open - 1));
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
  if (status != 0 || name == nullptr) return std::string(s);
  std::size_t address = s.find('[', plus);
  std::string where(s.substr(0, open));
  if (address != std::string_view::npos) where += " " + std::string(s.substr(address));
  return std::string(name.get()) + "\n\t" + where;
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
  WriteAll(STDERR_FILENO, text);
  std::_Exit(2);
}

}  // namespace svgfill::cmd
