// x-user-defined: bytes 0x00..0x7F stand for themselves, a byte b from 0x80 to 0xFF gives the
// private-use character U+F780 + (b - 0x80).
#include <cstddef>

#include "charset/decoders.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

class XUserDefinedDecoder final : public Decoder {
 public:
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
      if (!sink.put(0xF780 + (b - 0x80u))) return Stop(i, sink, DecodeStatus::NeedOutput);
      ++i;
    }
    return Stop(i, sink, DecodeStatus::Done);
  }
};

}  // namespace

std::unique_ptr<Decoder> MakeXUserDefinedDecoder() {
  return std::make_unique<XUserDefinedDecoder>();
}

}  // namespace svgfill::xmltree::charset
