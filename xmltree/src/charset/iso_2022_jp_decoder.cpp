// ISO-2022-JP: escape sequences switch between ASCII, JIS X 0201 Roman, halfwidth katakana and
// two-byte JIS X 0208. The mode lasts from one call to the next. An escape sequence or a
// two-byte character cut off by the end of a call's input is left unconsumed (NeedInput), so
// the decoder's state is only the mode and whether an escape sequence was the last thing seen.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "charset/charset_tables.h"
#include "charset/decoders.h"
#include "charset/pointer_shares.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

constexpr unsigned char kEscape = 0x1B;

enum class Mode : std::uint8_t { Ascii, Roman, Katakana, TwoByte };

// The fast path of the two-byte mode: 94 x 94 bytes 0x21..0x7E in the JIS X 0208 index.
constexpr PointerShares kLeadShares = SharesOf({{0x21, 0x7E, 0, 94}});
constexpr PointerShares kTrailShares = SharesOf({{0x21, 0x7E, 0, 1}});

// The mode that the escape sequence ESC `first` `second` selects, if it is one of the four.
constexpr bool EscapeMode(unsigned char first, unsigned char second, Mode& mode) {
  if (first == 0x28 && second == 0x42) {  // ESC ( B
    mode = Mode::Ascii;
  } else if (first == 0x28 && second == 0x4A) {  // ESC ( J
    mode = Mode::Roman;
  } else if (first == 0x28 && second == 0x49) {  // ESC ( I
    mode = Mode::Katakana;
  } else if (first == 0x24 && (second == 0x40 || second == 0x42)) {  // ESC $ @, ESC $ B
    mode = Mode::TwoByte;
  } else {
    return false;
  }
  return true;
}

class Iso2022JpDecoder final : public Decoder {
 public:
  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool last) override {
    Utf8Sink sink(output);
    const unsigned char* in = input.data();
    const std::size_t n = input.size();
    std::size_t i = 0;
    while (i < n) {
      const unsigned char b = in[i];
      if (b == kEscape) {
        // ESC and the bytes present of the two that follow it.
        const std::size_t available = n - i;
        if (available < 3 && !last && (available < 2 || in[i + 1] == 0x24 || in[i + 1] == 0x28)) {
          return Stop(i, sink, DecodeStatus::NeedInput);
        }
        Mode mode = mode_;
        if (available >= 3 && EscapeMode(in[i + 1], in[i + 2], mode)) {
          // Two escape sequences in a row, with nothing between them, are an error.
          if (escapeLast_ && !sink.put(kReplacementCharacter)) {
            return Stop(i, sink, DecodeStatus::NeedOutput);
          }
          mode_ = mode;
          escapeLast_ = true;
          i += 3;
          continue;
        }
        // Not an escape sequence: U+FFFD for the ESC, and the bytes after it are read again.
        if (!sink.put(kReplacementCharacter)) return Stop(i, sink, DecodeStatus::NeedOutput);
        escapeLast_ = false;
        ++i;
        continue;
      }
      if (mode_ == Mode::Ascii && b < 0x80 && b != 0x0E && b != 0x0F) {
        const std::size_t copied = putAsciiText(sink, in + i, n - i);
        if (copied == 0) return Stop(i, sink, DecodeStatus::NeedOutput);
        escapeLast_ = false;
        i += copied;
        continue;
      }
      if (mode_ == Mode::TwoByte) {
        const auto twoBytes = [](unsigned char lead, unsigned char trail) {
          return IndexEntry(kLeadShares, kTrailShares, tables::kJis0208, lead, trail);
        };
        const std::size_t taken = sink.putPairs<false>(in + i, n - i, twoBytes);
        if (taken != 0) {
          escapeLast_ = false;
          i += taken;
          continue;
        }
      }
      char32_t c = kReplacementCharacter;
      std::size_t consumed = 1;
      switch (mode_) {
        case Mode::Ascii:  // the bytes that the fast path above did not take
          break;
        case Mode::Roman:
          if (b == 0x5C) {
            c = 0x00A5;
          } else if (b == 0x7E) {
            c = 0x203E;
          } else if (b < 0x80 && b != 0x0E && b != 0x0F) {
            c = b;
          }
          break;
        case Mode::Katakana:
          if (b >= 0x21 && b <= 0x5F) c = 0xFF61 - 0x21 + char32_t{b};
          break;
        case Mode::TwoByte:
          if (b >= 0x21 && b <= 0x7E) {
            if (i + 1 == n) {
              if (!last) return Stop(i, sink, DecodeStatus::NeedInput);
              break;  // a lead byte at the end of input
            }
            const unsigned char trail = in[i + 1];
            if (trail == kEscape) break;  // U+FFFD for the lead byte; the ESC is read next
            consumed = 2;
            if (trail >= 0x21 && trail <= 0x7E) {
              const std::size_t pointer = (b - 0x21u) * 94 + (trail - 0x21u);
              const char32_t mapped =
                  pointer < std::size(tables::kJis0208) ? tables::kJis0208[pointer] : 0;
              if (mapped != 0) c = mapped;
            }
          }
          break;
      }
      if (!sink.put(c)) return Stop(i, sink, DecodeStatus::NeedOutput);
      escapeLast_ = false;
      i += consumed;
    }
    return Stop(i, sink, DecodeStatus::Done);
  }

 private:
  // Copies the run of bytes that stand for themselves in ASCII mode (all of 0x00..0x7F but
  // ESC, SO and SI), as many as fit; returns how many.
  static std::size_t putAsciiText(Utf8Sink& sink, const unsigned char* p, std::size_t count) {
    return sink.putRun(
        p, count,
        [](const scan::Block& block) {
          return block.high() | block.eq(kEscape) | block.eq(0x0E) | block.eq(0x0F);
        },
        [](unsigned char b) { return b < 0x80 && b != kEscape && b != 0x0E && b != 0x0F; });
  }

  Mode mode_ = Mode::Ascii;
  // The last thing decoded was an escape sequence (the standard's "output" flag).
  bool escapeLast_ = false;
};

}  // namespace

std::unique_ptr<Decoder> MakeIso2022JpDecoder() {
  return std::make_unique<Iso2022JpDecoder>();
}

}  // namespace svgfill::xmltree::charset
