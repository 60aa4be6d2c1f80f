#include "failure_output.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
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

// Text for standard error gathered in a buffer of its own and written whenever it fills and at
// the end: nothing is allocated, and a report of usual size goes out in one write.
class ErrorText {
 public:
  ErrorText() noexcept = default;
  ErrorText(const ErrorText&) = delete;
  ErrorText& operator=(const ErrorText&) = delete;
  ~ErrorText() { flush(); }

  void add(char c) noexcept {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
  }
  void add(std::string_view text) noexcept {
    for (char c : text) add(c);
  }
  // A message: a tab after each line feed in it keeps its lines apart from the report's own.
  void addMessage(std::string_view message) noexcept {
    for (char c : message) {
      add(c);
      if (c == '\n') add('\t');
    }
  }
  void addHex(std::uintptr_t value) noexcept {
    static constexpr char kDigits[] = "0123456789abcdef";
    char digits[2 * sizeof value];
    std::size_t count = 0;
    do {
      digits[count++] = kDigits[value & 15];
      value >>= 4;
    } while (value != 0);
    add("0x");
    while (count > 0) add(digits[--count]);
  }

 private:
  void flush() noexcept {
    // Nothing is left to report a failed write to; the status still says it.
    static_cast<void>(sink_.write(std::string_view(buffer_, used_)));
    used_ = 0;
  }

  xmltree::FdSink sink_{STDERR_FILENO};
  std::size_t used_ = 0;
  char buffer_[kFailureTextPiece];
};

// A frame as backtrace_symbols gives it, "binary(name+0x1f) [0x4011]", written as the function
// (demangled where it can be, "?" where the binary exports no name) and, indented below, where it
// is; a frame of the program that has no name also gets its offset in the program's file.
// `symbol` is backtrace_symbols' own copy, ended after the name while the demangler reads it.
void AddFrame(ErrorText& out, char* symbol, void* address, const ProgramImage& image) noexcept {
  const std::string_view where(symbol);
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::size_t open = where.find('(');
  std::size_t close = where.find(')', open == std::string_view::npos ? 0 : open);
  std::string_view name;
  if (open != std::string_view::npos && close != std::string_view::npos) {
    std::string_view inside = where.substr(open + 1, close - open - 1);
    name = inside.substr(0, inside.find('+'));
  }
  if (name.empty()) {
    out.add("?\n\t");
    if (at >= image.begin && at < image.end) {
      out.add(program_invocation_short_name);
      out.add('+');
      out.addHex(at - image.base);
      out.add(' ');
    }
    out.add(where);
    return;
  }
  char* nameEnd = symbol + open + 1 + name.size();
  const char after = *nameEnd;
  *nameEnd = '\0';
  int status = 0;
  // The demangler allocates; when it cannot, the name is written as the binary has it.
  char* demangled = abi::__cxa_demangle(symbol + open + 1, nullptr, nullptr, &status);
  *nameEnd = after;
  out.add(demangled != nullptr && status == 0 ? std::string_view(demangled) : name);
  std::free(demangled);
  out.add("\n\t");
  out.add(where);
}

}  // namespace

void FailureOutput(std::string_view message) noexcept {
  {
    ErrorText text;
    text.add("panic: ");
    text.addMessage(message);
    text.add("\n\n");
    void* frames[64];
    int count = ::backtrace(frames, 64);
    // Null when it could not allocate: each frame is then "?".
    char** symbols = ::backtrace_symbols(frames, count);
    ProgramImage image;
    ::dl_iterate_phdr(FindProgram, &image);
    text.add("stack trace:\n");
    for (int i = 0; i < count; ++i) {
      if (symbols != nullptr) {
        AddFrame(text, symbols[i], frames[i], image);
      } else {
        text.add('?');
      }
      text.add('\n');
    }
    std::free(symbols);
  }
  std::_Exit(2);
}

void PrintMessage(std::string_view message) noexcept {
  ErrorText text;
  text.add("svgfill-merge: ");
  text.addMessage(message);
  text.add('\n');
}

}  // namespace svgfill::cmd
