// Decodes arbitrary bytes with an encoding chosen by a label from the input's first bytes. The
// text of one call over the whole input must equal the text of the same bytes fed in pieces
// into small output spaces, and the text that the decoding reader hands out in reads of any
// size; a source that fails after its bytes gets the text decoded before the failure and the
// failure itself. The text must be UTF-8, and each kind of decoder must keep its own promises.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charset/charset.h"
#include "charset/charset_tables.h"
#include "sources.h"
#include "text/utf8.h"

namespace {

namespace charset = svgfill::xmltree::charset;
using charset::DecodeResult;
using charset::DecoderKind;
using charset::DecodeStatus;
using charset::Encoding;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A small generator of cut points and sizes, seeded from the input.
class Choices {
 public:
  explicit Choices(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  std::size_t below(std::size_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return bound == 0 ? 0 : state_ % bound;
  }

 private:
  std::uint32_t state_;
};

// One call of the decoder, with the checks that hold for every call.
DecodeResult DecodeOnce(charset::Decoder& decoder, std::span<const unsigned char> input,
                        std::span<unsigned char> output, bool last) {
  const DecodeResult result = decoder.decode(input, output, last);
  Check(result.read <= input.size());
  Check(result.written <= output.size());
  switch (result.status) {
    case DecodeStatus::Done:
      Check(result.read == input.size());
      break;
    case DecodeStatus::NeedInput:
      Check(!last);
      Check(input.size() - result.read <= 3);
      break;
    case DecodeStatus::NeedOutput:
      // With room for any character, every call makes progress.
      Check(output.size() < 4 || result.read != 0 || result.written != 0);
      break;
  }
  return result;
}

// Feeds `pieces` one after the other (with what the decoder left unconsumed in front of each)
// into output spaces of `outputSize` bytes; `lastWithPiece` gives the end flag with the last
// piece instead of in a call of its own with no new bytes.
std::string DecodePieces(const Encoding& encoding, const std::vector<std::string_view>& pieces,
                         std::size_t outputSize, bool lastWithPiece) {
  std::unique_ptr<charset::Decoder> decoder = charset::MakeDecoder(encoding);
  std::string text;
  std::vector<unsigned char> pending;
  std::vector<unsigned char> output(outputSize);
  const std::size_t calls = pieces.size() + (lastWithPiece && !pieces.empty() ? 0 : 1);
  for (std::size_t i = 0; i < calls; ++i) {
    if (i < pieces.size()) pending.insert(pending.end(), pieces[i].begin(), pieces[i].end());
    const bool last = i + 1 == calls;
    std::span<const unsigned char> rest(pending);
    for (;;) {
      const DecodeResult result = DecodeOnce(*decoder, rest, output, last);
      text.append(reinterpret_cast<const char*>(output.data()), result.written);
      rest = rest.subspan(result.read);
      if (result.status != DecodeStatus::NeedOutput) break;
    }
    pending.erase(pending.begin(), pending.end() - static_cast<std::ptrdiff_t>(rest.size()));
  }
  Check(pending.empty());
  return text;
}

// What the decoding reader hands out in reads of the chosen sizes, and the end or error.
struct ReaderText {
  std::string text;
  std::string error;
};

ReaderText ReadThrough(const Encoding& encoding, std::string_view input,
                       std::vector<std::size_t> cuts, svgfill::Error failure, Choices& choices) {
  svgfill::testing::SplitSource source(input, std::move(cuts), std::move(failure));
  charset::DecodingReader reader(source, charset::MakeDecoder(encoding));
  ReaderText out;
  std::vector<unsigned char> buffer(5000);
  for (std::size_t reads = 0;; ++reads) {
    Check(reads < 4 * input.size() + 64);
    const std::size_t size = 1 + choices.below(choices.below(2) == 0 ? 8 : buffer.size());
    svgfill::ReadResult result = reader.read(std::span<unsigned char>(buffer.data(), size));
    Check(result.count <= size);
    out.text.append(reinterpret_cast<const char*>(buffer.data()), result.count);
    if (result.err) {
      out.error = result.err.message();
      return out;
    }
    if (result.end) return out;
  }
}

std::u32string CodePoints(std::string_view text) {
  std::u32string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    char32_t c = 0;
    const std::size_t length = svgfill::xmltree::DecodeUtf8(p, end, c);
    Check(length != 0);
    out.push_back(c);
    p += length;
  }
  return out;
}

bool IsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    char32_t c = 0;
    const std::size_t length = svgfill::xmltree::DecodeUtf8(p, end, c);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

// What every decoder of a kind promises about its text.
void CheckKind(const Encoding& encoding, std::string_view input, std::string_view text) {
  const std::u32string chars = CodePoints(text);
  switch (encoding.kind) {
    case DecoderKind::Utf8:
      if (IsUtf8(input)) Check(text == input);
      break;
    case DecoderKind::SingleByte:
      Check(chars.size() == input.size());
      for (std::size_t i = 0; i < input.size(); ++i) {
        const auto byte = static_cast<unsigned char>(input[i]);
        if (byte < 0x80) Check(chars[i] == byte);
        Check(chars[i] < 0x80 || chars[i] > 0x9F);
      }
      break;
    case DecoderKind::XUserDefined:
      Check(chars.size() == input.size());
      for (std::size_t i = 0; i < input.size(); ++i) {
        const auto byte = static_cast<unsigned char>(input[i]);
        Check(chars[i] == (byte < 0x80 ? char32_t{byte} : char32_t{0xF780} + (byte - 0x80u)));
      }
      break;
    case DecoderKind::Replacement:
      Check(text == "\xEF\xBF\xBD");
      break;
    case DecoderKind::Utf16Be:
    case DecoderKind::Utf16Le:
      Check(chars.size() <= (input.size() + 1) / 2);
      break;
    default:
      // Every multi-byte decoder reads bytes below 0x80 outside a sequence as themselves, so
      // ASCII comes through unchanged; iso-2022-jp gives SO, SI and ESC roles of their own.
      if (std::all_of(input.begin(), input.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x80 && byte != 0x0E && byte != 0x0F && byte != 0x1B;
          })) {
        Check(text == input);
      }
      Check(chars.size() <= input.size() + 1);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const charset::tables::Label& label =
      charset::tables::kLabels[data[0] % charset::tables::kLabelCount];
  const Encoding& encoding = charset::tables::kEncodings[label.encoding];
  const std::uint8_t flags = data[1];
  Choices choices(data[2] | (static_cast<std::uint32_t>(size) << 8));
  const std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);

  // The label names its encoding however it is written around and in case.
  std::string written(label.label());
  if ((flags & 1) != 0) {
    for (char& c : written) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if ((flags & 2) != 0) written = " \t" + written + "\n\f\r";
  Check(charset::LookupEncoding(written) == &encoding);

  // The whole input in one call.
  const std::string whole = DecodePieces(encoding, {input}, 4 * input.size() + 16, true);
  Check(IsUtf8(whole));
  CheckKind(encoding, input, whole);

  // Pieces cut at points chosen from the data, empty ones among them, into small outputs.
  std::vector<std::string_view> pieces;
  std::vector<std::size_t> cuts;
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t piece = choices.below(choices.below(4) == 0 ? input.size() + 1 : 6);
    pieces.push_back(input.substr(at, piece));
    at += pieces.back().size();
    if (at < input.size()) cuts.push_back(at);
  }
  const std::size_t outputSize = 4 + (flags >> 4);
  Check(DecodePieces(encoding, pieces, outputSize, (flags & 4) != 0) == whole);

  // Through the decoding reader, at the same cuts.
  const ReaderText read = ReadThrough(encoding, input, cuts, {}, choices);
  Check(read.error.empty());
  Check(read.text == whole);

  // A source that fails after its bytes: the text decoded before the failure, then the failure.
  const std::string beforeEnd = DecodePieces(encoding, {input, {}}, 4 * input.size() + 16, false);
  std::unique_ptr<charset::Decoder> unfinished = charset::MakeDecoder(encoding);
  std::string decodedBefore;
  {
    std::vector<unsigned char> output(4 * input.size() + 16);
    std::span<const unsigned char> rest(reinterpret_cast<const unsigned char*>(input.data()),
                                        input.size());
    for (;;) {
      const DecodeResult result = DecodeOnce(*unfinished, rest, output, false);
      decodedBefore.append(reinterpret_cast<const char*>(output.data()), result.written);
      rest = rest.subspan(result.read);
      if (result.status != DecodeStatus::NeedOutput) break;
    }
  }
  Check(beforeEnd == whole);
  const ReaderText failed = ReadThrough(
      encoding, input, cuts, svgfill::Error(svgfill::ErrorKind::Read, "read x: broken"), choices);
  Check(failed.error == "read x: broken");
  Check(failed.text == decodedBefore);
  return 0;
}
