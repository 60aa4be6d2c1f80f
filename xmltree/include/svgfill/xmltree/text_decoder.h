// The reader's character set decoders, for callers that decode text of their own (rows of a
// spreadsheet, say) from any of the 40 encodings into UTF-8.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "svgfill/error.h"
#include "svgfill/export.h"

namespace svgfill::xmltree {

class SVGFILL_API TextDecoder {
 public:
  struct Result {
    std::size_t read = 0;     // input bytes consumed
    std::size_t written = 0;  // UTF-8 bytes written
  };

  // A decoder for the encoding that `label` names (any of its 228 labels, case and surrounding
  // white space ignored), or null with `err` set to `unsupported charset: "label"` (kind Charset).
  [[nodiscard]] static std::unique_ptr<TextDecoder> Open(std::string_view label, Error& err);

  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // The encoding's name, lower case: "windows-1252", "utf-16le".
  [[nodiscard]] std::string_view encodingName() const noexcept;

  // Decodes as much of `input` into `output` (room for at least 4 bytes) as fits. Malformed or
  // unmapped input becomes U+FFFD; a sequence cut off by the end of `input` is left unread
  // unless `last` says nothing follows. The result is the same however the input is split.
  // Bytes of `output` past the `written` ones may be changed too (runs are written a block at a
  // time): only the first `written` hold the text.
  [[nodiscard]] Result decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                              bool last);

 private:
  struct State;
  explicit TextDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace svgfill::xmltree
