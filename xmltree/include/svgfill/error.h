// Errors are values: every operation that can fail returns one of these next to its result.
#pragma once

#include <string>
#include <utility>

#include "svgfill/export.h"

namespace svgfill {

// What kind of failure an Error reports; the text is always in message().
enum class ErrorKind : unsigned char {
  None,             // no error
  Read,             // the byte stream failed; the text is the stream's own
  Syntax,           // "XML syntax error on line N: ..."; line() gives N
  Version,          // an XML declaration with a version other than 1.0
  Charset,          // an encoding label that names no encoding
  InvalidDocument,  // a document without an element, or an element in an undeclared namespace
  InvalidArgument,  // a caller's argument that the operation refuses
  OutOfMemory,      // an allocation failed; the message is "out of memory"
  Write,            // an output sink refused the text; the sink knows why
  Render,           // a document could not be drawn (svgfill::render); the message says why
};

// An error: empty (no failure) or a kind with a message text. Cheap to move.
class Error {
 public:
  Error() = default;
  Error(ErrorKind kind, std::string message, long long line = 0, long long offset = -1)
      : kind_(kind), line_(line), offset_(offset), message_(std::move(message)) {}

  [[nodiscard]] bool failed() const noexcept { return kind_ != ErrorKind::None; }
  explicit operator bool() const noexcept { return failed(); }
  [[nodiscard]] ErrorKind kind() const noexcept { return kind_; }
  // The line of a syntax error, 0 for other kinds.
  [[nodiscard]] long long line() const noexcept { return line_; }
  // Where the reader found the fault: the number of bytes of the document it had taken by then
  // (the fault's own byte included, as for the line); -1 for errors that have no place in the
  // document. In a document that switches its character set, the bytes after the declaration
  // are counted as the UTF-8 they were decoded to.
  [[nodiscard]] long long offset() const noexcept { return offset_; }
  [[nodiscard]] const std::string& message() const noexcept { return message_; }

 private:
  ErrorKind kind_ = ErrorKind::None;
  long long line_ = 0;
  long long offset_ = -1;
  std::string message_;
};

// The error that every operation returns when an allocation fails. Making it allocates nothing.
[[nodiscard]] inline Error OutOfMemoryError() {
  return Error(ErrorKind::OutOfMemory, "out of memory");
}

}  // namespace svgfill
