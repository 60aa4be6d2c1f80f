// The bytes of a rows file as UTF-8: a byte-order mark (UTF-8, UTF-16LE, UTF-16BE) is honoured
// and dropped, other encodings are decoded with the library's decoders, and bytes that are not
// valid in the encoding stop the reading with their offset in the file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/byte_source.h"
#include "svgfill/error.h"
#include "svgfill/xmltree/text_decoder.h"

namespace svgfill::merge {

class RowsDecoder final : public ByteSource {
 public:
  // Reads `raw` (which must outlive this) as UTF-8, or as the encoding `label` names. A
  // byte-order mark at the start wins over either.
  // Errors of Open: `--rows-encoding: unsupported charset: "LABEL"`.
  [[nodiscard]] static std::unique_ptr<RowsDecoder> Open(ByteSource& raw,
                                                         const std::optional<std::string>& label,
                                                         Error& err);

  // The decoded text. Valid text before a fault is handed out first; every read after it gives
  // the fault as an error of kind InvalidArgument, "byte N: ...", and invalid() turns true.
  [[nodiscard]] ReadResult read(std::span<unsigned char> buffer) override;

  [[nodiscard]] bool invalid() const noexcept { return invalidAt_ >= 0; }
  // The encoding read: "utf-8", "utf-16le", "windows-1252", ...
  [[nodiscard]] std::string_view encodingName() const;
  // How many bytes of the file a byte-order mark took (0 without one).
  [[nodiscard]] std::size_t markLength() const noexcept { return markLength_; }

 private:
  RowsDecoder(ByteSource& raw, std::optional<std::string> label)
      : raw_(raw), label_(std::move(label)) {}
  bool start(Error& err);
  bool fillRaw();
  ReadResult passUtf8(std::span<unsigned char> buffer);
  ReadResult decodeOther(std::span<unsigned char> buffer);
  void locateReplacement(std::size_t chunkStart, std::size_t chunkLength);
  ReadResult fault();

  ByteSource& raw_;
  std::optional<std::string> label_;
  std::unique_ptr<xmltree::TextDecoder> decoder_;  // null for UTF-8
  std::vector<unsigned char> in_;                  // raw bytes not yet taken
  std::size_t inPos_ = 0;
  std::size_t inSize_ = 0;
  bool rawEnded_ = false;
  Error rawError_;
  std::int64_t offset_ = 0;      // of in_[inPos_] in the file
  std::int64_t invalidAt_ = -1;  // of the first invalid byte
  std::string invalidWhat_;
  std::size_t markLength_ = 0;
  bool started_ = false;
};

}  // namespace svgfill::merge
