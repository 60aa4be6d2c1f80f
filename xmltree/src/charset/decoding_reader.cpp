// The decoding reader: bytes from a source go through a decoder, by way of two fixed buffers,
// and come out as UTF-8 text followed by the source's end or error.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "charset/charset.h"
#include "svgfill/xmltree/names.h"

namespace svgfill::xmltree::charset {

namespace {
constexpr std::size_t kBufferSize = 4096;
}  // namespace

struct DecodingReader::State {
  State(ByteSource& s, std::unique_ptr<Decoder> d) : source(s), decoder(std::move(d)) {}

  ByteSource& source;
  std::unique_ptr<Decoder> decoder;
  // Undecoded bytes wait in input[inputStart, inputEnd), decoded text in
  // output[outputStart, outputEnd).
  std::array<unsigned char, kBufferSize> input{};
  std::size_t inputStart = 0;
  std::size_t inputEnd = 0;
  std::array<unsigned char, kBufferSize> output{};
  std::size_t outputStart = 0;
  std::size_t outputEnd = 0;
  // The input holds only the beginning of a sequence that the decoder needs more bytes for.
  bool inputIncomplete = false;
  // The source has reported its end (sourceError empty) or an error; it is not read again.
  bool sourceDone = false;
  Error sourceError;
  // Decoding is complete: once the output is handed out, the reader reports the source's end
  // or error.
  bool finished = false;

  void decodeInput() {
    const bool last = sourceDone && !sourceError;
    const DecodeResult result = decoder->decode(
        std::span<const unsigned char>(input.data() + inputStart, inputEnd - inputStart),
        std::span<unsigned char>(output), last);
    inputStart += result.read;
    outputStart = 0;
    outputEnd = result.written;
    inputIncomplete = result.status == DecodeStatus::NeedInput;
    // After an error, a sequence that the error cut off is not text decoded before it.
    if (sourceDone && result.status != DecodeStatus::NeedOutput) finished = true;
  }

  // Moves the leftover bytes to the front of the input buffer and makes one read into the rest.
  // Returns false for a read that gave neither bytes nor end nor error.
  bool readSource() {
    const std::size_t leftover = inputEnd - inputStart;
    std::memmove(input.data(), input.data() + inputStart, leftover);
    inputStart = 0;
    inputEnd = leftover;
    ReadResult read = source.read(std::span<unsigned char>(input).subspan(leftover));
    inputEnd += std::min(read.count, kBufferSize - leftover);
    if (read.count != 0) inputIncomplete = false;
    if (read.err) {
      sourceDone = true;
      sourceError = std::move(read.err);
    } else if (read.end) {
      sourceDone = true;
    }
    return read.count != 0 || sourceDone;
  }
};

DecodingReader::DecodingReader(ByteSource& source, std::unique_ptr<Decoder> decoder)
    : state_(std::make_unique<State>(source, std::move(decoder))) {}

DecodingReader::~DecodingReader() = default;

ReadResult DecodingReader::read(std::span<unsigned char> buffer) {
  State& s = *state_;
  while (true) {
    if (s.outputStart < s.outputEnd) {
      const std::size_t count = std::min(buffer.size(), s.outputEnd - s.outputStart);
      if (count != 0) std::memcpy(buffer.data(), s.output.data() + s.outputStart, count);
      s.outputStart += count;
      return ReadResult{count, false, {}};
    }
    if (s.finished) {
      if (s.sourceError) return ReadResult{0, false, s.sourceError};
      return ReadResult{0, true, {}};
    }
    const bool inputWaits = s.inputStart < s.inputEnd && !s.inputIncomplete;
    if (inputWaits || s.sourceDone) {
      s.decodeInput();
    } else if (!s.readSource()) {
      return ReadResult{};  // the source gave nothing this time; the caller may read again
    }
  }
}

OpenResult OpenDecodingReader(std::string_view label, ByteSource& source) {
  const Encoding* encoding = LookupEncoding(label);
  if (encoding == nullptr) {
    return OpenResult{nullptr,
                      Error(ErrorKind::Charset, "unsupported charset: " + QuoteString(label))};
  }
  return OpenResult{std::make_unique<DecodingReader>(source, MakeDecoder(*encoding)), Error{}};
}

}  // namespace svgfill::xmltree::charset
