#include "failure_output.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "svgfill/xmltree/sinks.h"

namespace svgfill::cmd {

namespace {

// Where the program itself was loaded, for frames that have no name: a statically linked
// program exports none, and its addresses, told relative to this base, are what
// `addr2line -f -C -e svgfill OFFSET` takes.
struct ProgramImage {
  std::uintptr_t base = 0;
  std::uintptr_t begin = UINTPTR_MAX;
  std::uintptr_t end = 0;
};

int FindProgram(dl_phdr_info* info, std::size_t, void* data) {
  // The first object reported is the program.
  auto* image = static_cast<ProgramImage*>(data);
  image->base = info->dlpi_addr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t from = info->dlpi_addr + segment.p_vaddr;
    image->begin = std::min(image->begin, from);
    image->end = std::max(image->end, from + segment.p_memsz);
  }
  return 1;
}

std::string Hex(std::uintptr_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return "0x" + text;
}

// A frame as backtrace_symbols gives it, "binary(name+0x1f) [0x4011]", written as the function
// (demangled where it can be, "?" where the binary exports no name) and, indented below, where it
// is; a frame of the program that has no name also gets its offset in the program's file.
std::string DescribeFrame(std::string_view symbol, void* address, const ProgramImage& image) {
  std::string where(symbol);
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::size_t open = symbol.find('(');
  std::size_t close = symbol.find(')', open == std::string_view::npos ? 0 : open);
  std::string name;
  if (open != std::string_view::npos && close != std::string_view::npos) {
    std::string_view inside = symbol.substr(open + 1, close - open - 1);
    name = inside.substr(0, inside.find('+'));
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        name.empty() ? nullptr : abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
        std::free);
    if (demangled != nullptr && status == 0) name = demangled.get();
  }
  if (name.empty()) {
    name = "?";
    if (at >= image.begin && at < image.end) {
      where = std::string(program_invocation_short_name) + "+" + Hex(at - image.base) + " " + where;
    }
  }
  return name + "\n\t" + where;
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
  ProgramImage image;
  ::dl_iterate_phdr(FindProgram, &image);
  text += "stack trace:\n";
  for (int i = 0; i < count; ++i) {
    text += symbols != nullptr ? DescribeFrame(symbols[i], frames[i], image) : std::string("?");
    text += '\n';
  }
  std::free(symbols);
  // Nothing is left to report a failed write to; the status still says it.
  static_cast<void>(xmltree::FdSink(STDERR_FILENO).write(text));
  std::_Exit(2);
}

}  // namespace svgfill::cmd
