// The public face of the decoders: TextDecoder over a charset::Decoder.
#include "svgfill/xmltree/text_decoder.h"

#include "charset/charset.h"
#include "svgfill/xmltree/names.h"

namespace svgfill::xmltree {

// Turns a charset label into a working decoder and feeds it spans of bytes. Open resolves the
// label first, so a TextDecoder it returns holds both an encoding and its decoder; on an unknown
// label it fills err and returns null.
struct TextDecoder::State {
  const charset::Encoding* encoding;
  std::unique_ptr<charset::Decoder> decoder;
};

TextDecoder::TextDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
TextDecoder::~TextDecoder() = default;

std::unique_ptr<TextDecoder> TextDecoder::Open(std::string_view label, Error& err) {
  const charset::Encoding* encoding = charset::LookupEncoding(label);
  if (encoding == nullptr) {
    err = Error(ErrorKind::Charset, "unsupported charset: " + QuoteString(label));
    return nullptr;
  }
  auto state = std::make_unique<State>(State{encoding, charset::MakeDecoder(*encoding)});
  return std::unique_ptr<TextDecoder>(new TextDecoder(std::move(state)));
}

std::string_view TextDecoder::encodingName() const noexcept {
  return state_->encoding->name;
}

TextDecoder::Result TextDecoder::decode(std::span<const unsigned char> input,
                                        std::span<unsigned char> output, bool last) {
  // The status is dropped, so a caller sees progress only through the two counts. Bytes beyond
  // `read` were not consumed and must be offered again.
  charset::DecodeResult r = state_->decoder->decode(input, output, last);
  return {r.read, r.written};
}

}  // namespace svgfill::xmltree
