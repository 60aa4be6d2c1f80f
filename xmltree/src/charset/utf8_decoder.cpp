// UTF-8 to UTF-8: valid sequences pass unchanged; each maximal subpart of an ill-formed
// sequence becomes one U+FFFD, as the Unicode Standard recommends.
#include <cstddef>
#include <cstdint>

#include "charset/decoders.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

// What a lead byte starts: the length of the sequence and the range of its second byte, which
// excludes overlong forms, surrogates and values above U+10FFFF. Length 0: not a lead byte.
struct Lead {
  std::uint8_t length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

constexpr Lead LeadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

class Utf8Decoder final : public Decoder {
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
      const Lead lead = LeadOf(b);
      // The bytes of the sequence that are valid so far, the lead byte included.
      std::size_t valid = 1;
      if (lead.length != 0) {
        while (valid < lead.length && i + valid < n) {
          const unsigned char c = in[i + valid];
          const unsigned char low = valid == 1 ? lead.secondLow : 0x80;
          const unsigned char high = valid == 1 ? lead.secondHigh : 0xBF;
          if (c < low || c > high) break;
          ++valid;
        }
        if (valid == lead.length) {
          if (sink.room() < valid) return Stop(i, sink, DecodeStatus::NeedOutput);
          sink.putBytes(in + i, valid);
          i += valid;
          continue;
        }
        // The input ends inside what may still become a valid sequence.
        if (i + valid == n && !last) return Stop(i, sink, DecodeStatus::NeedInput);
      }
      if (!sink.put(kReplacementCharacter)) return Stop(i, sink, DecodeStatus::NeedOutput);
      i += valid;
    }
    return Stop(i, sink, DecodeStatus::Done);
  }
};

}  // namespace

std::unique_ptr<Decoder> MakeUtf8Decoder() {
  return std::make_unique<Utf8Decoder>();
}

}  // namespace svgfill::xmltree::charset
