// Byte streams over the places a document usually comes from: memory, a C++ input stream and a
// file descriptor. Each hands out as many bytes as the caller's buffer takes, reports the end
// after the last byte, and reports a read error as an Error of kind Read, which ParseDocument
// and Fill pass to their caller unchanged. A source is used by one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "svgfill/byte_source.h"
#include "svgfill/export.h"

namespace svgfill::xmltree {

// The bytes of `bytes`, then the end.
// Errors: none.
// Ownership: the bytes are not copied; they must outlive the source.
class SVGFILL_API MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) noexcept : bytes_(bytes) {}
  explicit MemorySource(const char* bytes) noexcept : bytes_(bytes) {}
  // A temporary string would be gone before the first read.
  explicit MemorySource(std::string&&) = delete;
  [[nodiscard]] ReadResult read(std::span<unsigned char> buffer) override;

 private:
  std::string_view bytes_;
};

// What `in` yields, then the end at its end of file.
// Errors: a stream that fails other than at its end of file (bad, or already failed when a read
// begins) gives "read NAME: stream failed", NAME being `name`. An exception that reading throws
// (with the stream's exceptions enabled) is reported by the stream's state in the same way,
// never thrown on; its end of file is still the end.
// Ownership: refers to `in`, which must outlive the source; the stream is left as reading left
// it, positioned after the last byte handed out.
class SVGFILL_API StreamSource final : public ByteSource {
 public:
  explicit StreamSource(std::istream& in, std::string name = "stream")
      : in_(in), name_(std::move(name)) {}
  [[nodiscard]] ReadResult read(std::span<unsigned char> buffer) override;

 private:
  std::istream& in_;
  std::string name_;
};

// The description of an error number in a message, for example "is a directory".
using ErrorDescriber = std::function<std::string(int errorNumber)>;

// The library's own descriptions of the errors read(2) reports (EAGAIN, EBADF, EFAULT, EINVAL,
// EIO, EISDIR), "errno N" for any other number; never the C library's texts, so that messages
// read the same on every system.
[[nodiscard]] SVGFILL_API std::string DescribeReadError(int errorNumber);

// What read(2) on `fd` yields, then the end when it returns 0. A read that a signal interrupts
// (EINTR) is repeated. Reads for less than 64 KiB are served from a buffer of the source's own,
// filled by reads of up to 64 KiB, so that a reader asking for small blocks makes few calls.
// Errors: any other failure gives "read NAME: DESCRIPTION", NAME being `name` ("fd N" when it is
// empty) and DESCRIPTION `describe(errno)`. A non-blocking descriptor with no data ready fails
// with EAGAIN rather than being polled.
// Ownership: the descriptor is neither owned nor closed; it must stay open while reading.
class SVGFILL_API FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd, std::string name = {}, ErrorDescriber describe = DescribeReadError);
  [[nodiscard]] ReadResult read(std::span<unsigned char> buffer) override;

  static constexpr std::size_t kReadAhead = 64 * 1024;

 private:
  ReadResult readSystem(unsigned char* into, std::size_t size);

  int fd_;
  std::string name_;
  ErrorDescriber describe_;
  std::unique_ptr<unsigned char[]> ahead_;  // made on the first small read
  std::size_t aheadAt_ = 0;                 // what of it is not handed out yet: [at, end)
  std::size_t aheadEnd_ = 0;
};

}  // namespace svgfill::xmltree
