// Big5 (with the Hong Kong extensions of the index): ASCII, or a lead byte 0x81..0xFE and a
// trail byte looked up in the big5 index. Four pointers give two code points each.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "charset/charset_tables.h"
#include "charset/decoders.h"
#include "charset/utf8_sink.h"

namespace svgfill::xmltree::charset {
namespace {

// The pointer of a lead and a trail byte, or -1 for a trail byte outside the two ranges.
constexpr long PointerOf(unsigned char lead, unsigned char trail) {
  if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE))) return -1;
  const long offset = trail < 0x7F ? 0x40 : 0x62;
  return (lead - 0x81L) * 157 + (trail - offset);
}

// The code point of a pointer, or 0 where it has none.
char32_t CodePointOf(long pointer) {
  if (pointer < 0 || static_cast<std::size_t>(pointer) >= std::size(tables::kBig5)) return 0;
  const auto p = static_cast<std::size_t>(pointer);
  const char32_t low = tables::kBig5[p];
  const bool plane2 = ((tables::kBig5Plane2[p / 32] >> (p % 32)) & 1u) != 0;
  return plane2 ? 0x20000 + low : low;
}

// The pointers that stand for a letter and a combining mark: Ê or ê with a macron or a caron.
struct Pair {
  long pointer;
  char32_t first;
  char32_t second;
};
constexpr Pair kPairs[] = {
    {1133, 0x00CA, 0x0304},
    {1135, 0x00CA, 0x030C},
    {1164, 0x00EA, 0x0304},
    {1166, 0x00EA, 0x030C},
};

class Big5Decoder final : public Decoder {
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
          const long pointer = PointerOf(b, trail);
          if (const Pair* pair = PairOf(pointer)) {
            if (sink.room() < 4) return Stop(i, sink, DecodeStatus::NeedOutput);
            (void)sink.put(pair->first);
            (void)sink.put(pair->second);
            i += 2;
            continue;
          }
          const char32_t mapped = CodePointOf(pointer);
          if (mapped != 0) c = mapped;
          consumed = mapped != 0 || trail >= 0x80 ? 2 : 1;  // an ASCII trail byte is kept
        }
      }
      if (!sink.put(c)) return Stop(i, sink, DecodeStatus::NeedOutput);
      i += consumed;
    }
    return Stop(i, sink, DecodeStatus::Done);
  }

 private:
  static const Pair* PairOf(long pointer) {
    for (const Pair& pair : kPairs) {
      if (pair.pointer == pointer) return &pair;
    }
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<Decoder> MakeBig5Decoder() {
  return std::make_unique<Big5Decoder>();
}

}  // namespace svgfill::xmltree::charset
