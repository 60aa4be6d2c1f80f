// The replacement encoding: all input is consumed without output, and the end of input gives
// exactly one U+FFFD, also when there was no input at all.
#include "charset/decoders.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

class ReplacementDecoder final : public Decoder {
 public:
  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool last) override {
    Utf8Sink sink(output);
    if (last && !replaced_) {
      if (!sink.put(kReplacementCharacter)) return Stop(0, sink, DecodeStatus::NeedOutput);
      replaced_ = true;
    }
    return Stop(input.size(), sink, DecodeStatus::Done);
  }

 private:
  bool replaced_ = false;  // the one U+FFFD has been written
};

}  // namespace

std::unique_ptr<Decoder> MakeReplacementDecoder() {
  return std::make_unique<ReplacementDecoder>();
}

}  // namespace svgfill::xmltree::charset
