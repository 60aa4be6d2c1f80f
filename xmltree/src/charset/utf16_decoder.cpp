// UTF-16BE and UTF-16LE. A byte-order mark is an ordinary character here. A surrogate code unit
// followed by a trailing surrogate is taken together with it: a leading and a trailing one make
// a supplementary character, two trailing ones one U+FFFD. Any other surrogate gives U+FFFD by
// itself, and so does a single byte left at the end of input.
#include <cstddef>

#include "charset/decoders.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

constexpr bool IsSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}
constexpr bool IsLeadingSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsTrailingSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

class Utf16Decoder final : public Decoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool last) override {
    Utf8Sink sink(output);
    const unsigned char* in = input.data();
    const std::size_t n = input.size();
    std::size_t i = 0;
    while (n - i >= 2) {
      const char32_t unit = unitAt(in + i);
      std::size_t consumed = 2;
      char32_t c = unit;
      if (IsSurrogate(unit)) {
        if (n - i < 4 && !last) return Stop(i, sink, DecodeStatus::NeedInput);
        const char32_t next = n - i >= 4 ? unitAt(in + i + 2) : 0;
        c = kReplacementCharacter;
        if (IsTrailingSurrogate(next)) {
          consumed = 4;
          if (IsLeadingSurrogate(unit)) c = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
        }
      }
      if (!sink.put(c)) return Stop(i, sink, DecodeStatus::NeedOutput);
      i += consumed;
    }
    if (i < n) {  // one byte, the first half of a code unit
      if (!last) return Stop(i, sink, DecodeStatus::NeedInput);
      if (!sink.put(kReplacementCharacter)) return Stop(i, sink, DecodeStatus::NeedOutput);
      ++i;
    }
    return Stop(i, sink, DecodeStatus::Done);
  }

 private:
  [[nodiscard]] char32_t unitAt(const unsigned char* p) const {
    return bigEndian_ ? (char32_t{p[0]} << 8) | p[1] : (char32_t{p[1]} << 8) | p[0];
  }

  bool bigEndian_;
};

}  // namespace

std::unique_ptr<Decoder> MakeUtf16Decoder(bool bigEndian) {
  return std::make_unique<Utf16Decoder>(bigEndian);
}

}  // namespace svgfill::xmltree::charset
