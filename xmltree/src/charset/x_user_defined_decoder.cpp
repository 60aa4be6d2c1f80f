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
                      bool last) override {
    return DecodeAsciiCompatible(input, output, last,
                                 [](const unsigned char* p, std::size_t, bool) {
                                   return Decoded{0xF780 + (p[0] - 0x80u), 0, 1};
                                 });
  }
};

}  // namespace

std::unique_ptr<Decoder> MakeXUserDefinedDecoder() {
  return std::make_unique<XUserDefinedDecoder>();
}

}  // namespace svgfill::xmltree::charset
