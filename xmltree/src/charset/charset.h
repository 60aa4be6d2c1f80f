// Character sets: the encoding labels documents may declare, the decoders that turn each
// encoding into UTF-8, and the decoding reader that streams a byte source through a decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "svgfill/byte_source.h"
#include "svgfill/error.h"

namespace svgfill::xmltree::charset {

enum class DecoderKind : std::uint8_t {
  Utf8,
  SingleByte,
  XUserDefined,
  Gbk,
  Gb18030,
  Big5,
  EucJp,
  Iso2022Jp,
  ShiftJis,
  EucKr,
  Replacement,
  Utf16Be,
  Utf16Le,
};

inline constexpr std::uint8_t kNoSingleByteTable = 0xFF;

// One of the 40 encodings. `singleByteTable`: for a single-byte encoding, its row of the
// single-byte tables (tables::kSingleByte, the code points of bytes 0x80..0xFF, 0xFFFD where a
// byte decodes to the replacement character; tables::kSingleByteUtf8, the same as UTF-8), else
// kNoSingleByteTable. A row rather than pointers: a table of pointers would be relocated, entry
// by entry, every time a position-independent program starts.
struct Encoding {
  std::string_view name;  // canonical name, lower case, e.g. "windows-1252"
  DecoderKind kind;
  std::uint8_t singleByteTable;
};

// The encoding a label names, or null. The label is stripped of Unicode White_Space at both
// ends and lower-cased by the Unicode simple lower-case mapping before the lookup.
[[nodiscard]] const Encoding* LookupEncoding(std::string_view label);

enum class DecodeStatus : std::uint8_t {
  Done,        // all input consumed (and, with `last`, everything flushed)
  NeedInput,   // the input ends inside a sequence (without `last`); the unconsumed bytes, at
               // most three, must be offered again at the front of the next input
  NeedOutput,  // the output space is too small for the next character
};

struct DecodeResult {
  std::size_t read = 0;     // input bytes consumed
  std::size_t written = 0;  // UTF-8 bytes written to the output
  DecodeStatus status = DecodeStatus::Done;
};

// A streaming decoder from one encoding to UTF-8. Malformed or unmapped input becomes U+FFFD;
// a decoder never fails. Its state (the mode of iso-2022-jp, say) carries from one call to the
// next; a sequence cut off by the end of the input is left unconsumed rather than kept, so the
// result is the same however the input is split, and an empty input changes nothing.
class Decoder {
 public:
  virtual ~Decoder() = default;
  // Decodes as much of `input` into `output` as fits. `last` says no input follows `input`.
  // The output needs room for at least 4 bytes for progress to be made. The bytes of `output`
  // after those written may be overwritten too: the fast paths store whole blocks.
  [[nodiscard]] virtual DecodeResult decode(std::span<const unsigned char> input,
                                            std::span<unsigned char> output, bool last) = 0;
};

// A fresh decoder for `encoding`.
[[nodiscard]] std::unique_ptr<Decoder> MakeDecoder(const Encoding& encoding);

// Streams the bytes of `source` (which must outlive the reader) through a decoder: its read()
// hands out UTF-8 text, then the source's end or its error unchanged; a sequence that the error
// cuts off is dropped. Undecoded bytes wait in a fixed 4096-byte buffer, and the source is read
// only when they are used up but for an incomplete sequence. A read of 256 bytes or more gets
// text decoded straight into its buffer, at most 4096 bytes of it; a smaller one is served from
// a second fixed 4096-byte buffer of decoded text.
class DecodingReader final : public ByteSource {
 public:
  DecodingReader(ByteSource& source, std::unique_ptr<Decoder> decoder);
  ~DecodingReader() override;
  [[nodiscard]] ReadResult read(std::span<unsigned char> buffer) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct OpenResult {
  std::unique_ptr<DecodingReader> reader;
  Error err;
};

// A decoding reader over `source` for the encoding `label` names; it reads nothing yet. When
// the label names no encoding: no reader and the error `unsupported charset: "label"` (the
// label quoted as written, with escapes).
[[nodiscard]] OpenResult OpenDecodingReader(std::string_view label, ByteSource& source);

}  // namespace svgfill::xmltree::charset
