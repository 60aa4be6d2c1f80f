// UTF-16BE and UTF-16LE. A byte-order mark is an ordinary character here. A surrogate code unit
// followed by a trailing surrogate is taken together with it: a leading and a trailing one make
// a supplementary character, two trailing ones one U+FFFD. Any other surrogate gives U+FFFD by
// itself, and so does a single byte left at the end of input.
//
// While eight code units of input and the room for their longest text are left, the decoder
// takes them together: eight ASCII ones are packed into eight bytes in two 64-bit words, others
// written one by one up to a surrogate, which goes to the general rules below, as does the end
// of the input or of the room.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Eight code units: their bytes, and what they write at most.
constexpr std::size_t kStepInput = 16;
constexpr std::size_t kStepOutput = 3 * 8;

class Utf16Decoder final : public Decoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

  DecodeResult decode(std::span<const unsigned char> input, std::span<unsigned char> output,
                      bool last) override {
    const unsigned char* const in = input.data();
    const std::size_t n = input.size();
    std::size_t i = 0;
    unsigned char* const outBegin = output.data();
    std::size_t written = 0;
    while (n - i >= 2) {
      const std::size_t taken =
          bigEndian_ ? FastRun<true>(in + i, n - i, outBegin, written, output.size())
                     : FastRun<false>(in + i, n - i, outBegin, written, output.size());
      i += taken;
      if (n - i < 2) break;
      const char32_t unit = unitAt(in + i);
      std::size_t consumed = 2;
      char32_t c = unit;
      if (IsSurrogate(unit)) {
        if (n - i < 4 && !last) return {i, written, DecodeStatus::NeedInput};
        const char32_t next = n - i >= 4 ? unitAt(in + i + 2) : 0;
        c = kReplacementCharacter;
        if (IsTrailingSurrogate(next)) {
          consumed = 4;
          if (IsLeadingSurrogate(unit)) c = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
        }
      }
      Utf8Sink sink(output.subspan(written));
      if (!sink.put(c)) return {i, written, DecodeStatus::NeedOutput};
      written += sink.written();
      i += consumed;
    }
    if (i < n) {  // one byte, the first half of a code unit
      if (!last) return {i, written, DecodeStatus::NeedInput};
      Utf8Sink sink(output.subspan(written));
      if (!sink.put(kReplacementCharacter)) return {i, written, DecodeStatus::NeedOutput};
      written += sink.written();
      ++i;
    }
    return {i, written, DecodeStatus::Done};
  }

 private:
  [[nodiscard]] char32_t unitAt(const unsigned char* p) const {
    return bigEndian_ ? UnitAt<true>(p) : UnitAt<false>(p);
  }

  template <bool kBigEndian>
  static char32_t UnitAt(const unsigned char* p) {
    return kBigEndian ? (char32_t{p[0]} << 8) | p[1] : (char32_t{p[1]} << 8) | p[0];
  }

  // Four ASCII code units in a word as they lie in memory, packed into their four bytes; or
  // false when one of them is not ASCII.
  template <bool kBigEndian>
  static bool PackAscii(const unsigned char* p, unsigned char* out) {
    if constexpr (std::endian::native != std::endian::little) {
      for (unsigned k = 0; k < 4; ++k) {
        if (UnitAt<kBigEndian>(p + 2 * k) >= 0x80) return false;
      }
      for (unsigned k = 0; k < 4; ++k) out[k] = p[2 * k + (kBigEndian ? 1 : 0)];
      return true;
    } else {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      // In a little-endian word, a unit's ASCII byte is its first byte in UTF-16LE, its second
      // in UTF-16BE.
      constexpr std::uint64_t kNotAscii = kBigEndian ? 0x80FF80FF80FF80FFu : 0xFF80FF80FF80FF80u;
      if ((word & kNotAscii) != 0) return false;
      if (kBigEndian) word >>= 8;
      word = (word | (word >> 8)) & 0x0000FFFF0000FFFFu;
      word = (word | (word >> 16)) & 0x00000000FFFFFFFFu;
      const auto packed = static_cast<std::uint32_t>(word);
      std::memcpy(out, &packed, sizeof packed);
      return true;
    }
  }

  // Writes the code units at `p`, eight at a time while the input and the room hold eight, up to
  // a surrogate; returns the input bytes taken and adds what it writes to `written`.
  template <bool kBigEndian>
  static std::size_t FastRun(const unsigned char* p, std::size_t count, unsigned char* outBegin,
                             std::size_t& written, std::size_t outSize) {
    unsigned char* out = outBegin + written;
    unsigned char* const outEnd = outBegin + outSize;
    const unsigned char* const begin = p;
    std::size_t steps = count / kStepInput;
    const std::size_t fit = static_cast<std::size_t>(outEnd - out) / kStepOutput;
    if (fit < steps) steps = fit;
    for (; steps != 0; --steps) {
      if (PackAscii<kBigEndian>(p, out) && PackAscii<kBigEndian>(p + 8, out + 4)) {
        p += kStepInput;
        out += 8;
        continue;
      }
      for (unsigned k = 0; k < 8; ++k, p += 2) {
        const char32_t u = UnitAt<kBigEndian>(p);
        if (u < 0x80) {
          *out++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
          out[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
          out[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
          out += 2;
        } else if (!IsSurrogate(u)) {
          out[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
          out[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
          out[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
          out += 3;
        } else {
          written = static_cast<std::size_t>(out - outBegin);
          return static_cast<std::size_t>(p - begin);
        }
      }
    }
    written = static_cast<std::size_t>(out - outBegin);
    return static_cast<std::size_t>(p - begin);
  }

  bool bigEndian_;
};

}  // namespace

std::unique_ptr<Decoder> MakeUtf16Decoder(bool bigEndian) {
  return std::make_unique<Utf16Decoder>(bigEndian);
}

}  // namespace svgfill::xmltree::charset
