// The single-byte encodings: bytes 0x00..0x7F stand for themselves, bytes 0x80..0xFF are looked
// up in the encoding's table (which already holds U+FFFD for unmapped bytes and C1 controls).
#include <cstddef>

#include "charset/decoders.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

class SingleByteDecoder final : public Decoder {
 public:
  explicit SingleByteDecoder(const char16_t* table) : table_(table) {}

  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool /*last*/) override {
    Utf8Sink sink(output);
    const unsigned char* in = input.data();
    const std::size_t n = input.size();
    std::size_t i = 0;
    while (i < n) {
      const unsigned char b = in[i];
      if (b < 0x80) {
        const std::size_t copied = sink.putAsciiRun(in + i, n - i);
        if (copied == 0) return Stop(i, sink, DecodeStatus::NeedOutput);
        i += copied;
        continue;
      }
      if (!sink.put(table_[b - 0x80])) return Stop(i, sink, DecodeStatus::NeedOutput);
      ++i;
    }
    return Stop(i, sink, DecodeStatus::Done);
  }

 private:
  const char16_t* table_;
};

}  // namespace

std::unique_ptr<Decoder> MakeSingleByteDecoder(const char16_t* table) {
  return std::make_unique<SingleByteDecoder>(table);
}

}  // namespace svgfill::xmltree::charset
