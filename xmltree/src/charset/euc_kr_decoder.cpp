// EUC-KR (Windows code page 949): ASCII, or a lead byte 0x81..0xFE and a trail byte
// 0x41..0xFE looked up in the euc-kr index.
#include <cstddef>
#include <iterator>

#include "charset/charset_tables.h"
#include "charset/decoders.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

// The code point of a lead and a trail byte, or 0 where they have none.
char32_t CodePointOf(unsigned char lead, unsigned char trail) {
  if (trail < 0x41 || trail > 0xFE) return 0;
  const std::size_t pointer = (lead - 0x81u) * 190 + (trail - 0x41u);
  return pointer < std::size(tables::kEucKr) ? tables::kEucKr[pointer] : 0;
}

class EucKrDecoder final : public Decoder {
 public:
  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool last) override {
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
      char32_t c = kReplacementCharacter;
      std::size_t consumed = 1;
      if (b >= 0x81 && b <= 0xFE) {
        if (i + 1 == n) {
          if (!last) return Stop(i, sink, DecodeStatus::NeedInput);
        } else {
          const unsigned char trail = in[i + 1];
          const char32_t mapped = CodePointOf(b, trail);
          if (mapped != 0) c = mapped;
          consumed = mapped != 0 || trail >= 0x80 ? 2 : 1;  // an ASCII trail byte is kept
        }
      }
      if (!sink.put(c)) return Stop(i, sink, DecodeStatus::NeedOutput);
      i += consumed;
    }
    return Stop(i, sink, DecodeStatus::Done);
  }
};

}  // namespace

std::unique_ptr<Decoder> MakeEucKrDecoder() {
  return std::make_unique<EucKrDecoder>();
}

}  // namespace svgfill::xmltree::charset
