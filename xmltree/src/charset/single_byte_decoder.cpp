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
                      bool last) override {
    return DecodeAsciiCompatible(input, output, last,
                                 [this](const unsigned char* p, std::size_t, bool) {
                                   return Decoded{table_[p[0] - 0x80], 0, 1};
                                 });
  }

 private:
  const char16_t* table_;
};

}  // namespace

std::unique_ptr<Decoder> MakeSingleByteDecoder(const char16_t* table) {
  return std::make_unique<SingleByteDecoder>(table);
}

}  // namespace svgfill::xmltree::charset
