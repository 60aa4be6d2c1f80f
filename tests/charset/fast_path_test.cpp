// The decoders' fast paths against the literal decoders, byte for byte: ASCII a block at a time,
// single bytes through a table of their UTF-8, runs of two-byte sequences, UTF-16 eight code
// units at a time. The inputs are made to cross the paths' limits: ASCII runs of every length
// around one, two and three blocks, runs of characters the fast paths take, broken and cut-off
// sequences between them; each decoded whole, split at every position near the first blocks'
// ends and at random, and into every output space from the smallest up to beyond the room the
// fast paths ask for.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "charset/charset_tables.h"
#include "charset_test_support.h"
#include "reference_decoders.h"

namespace svgfill::xmltree::charset {
namespace {

using testing::Bytes;
using testing::DecodeInChunks;
using testing::DecodeWhole;
using testing::ReferenceDecode;
using testing::Render;
using testing::ToUtf8;

std::string Hex(const Bytes& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

constexpr unsigned char kEscape = 0x1B;

bool IsMultiByte(DecoderKind kind) {
  switch (kind) {
    case DecoderKind::Gbk:
    case DecoderKind::Gb18030:
    case DecoderKind::Big5:
    case DecoderKind::EucJp:
    case DecoderKind::Iso2022Jp:
    case DecoderKind::ShiftJis:
    case DecoderKind::EucKr:
      return true;
    default:
      return false;
  }
}

// The two-byte sequences that the literal decoder reads as one character (for iso-2022-jp, in
// its two-byte mode): what the fast paths of the multi-byte decoders take.
const std::vector<Bytes>& MappedPairs(const Encoding& encoding) {
  static std::map<std::string_view, std::vector<Bytes>> cache;
  auto [it, added] = cache.try_emplace(encoding.name);
  if (!added) return it->second;
  const bool iso2022 = encoding.kind == DecoderKind::Iso2022Jp;
  for (unsigned lead = iso2022 ? 0x21 : 0x80; lead <= (iso2022 ? 0x7Eu : 0xFFu); ++lead) {
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const Bytes pair = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      Bytes input = iso2022 ? Bytes{kEscape, 0x24, 0x42} : Bytes{};
      input.insert(input.end(), pair.begin(), pair.end());
      const std::u32string text = ReferenceDecode(encoding.name, input);
      if (text.size() == 1 && text[0] != 0xFFFD) it->second.push_back(pair);
    }
  }
  return it->second;
}

// Random inputs for one encoding, from the pieces that its paths tell apart.
class InputMaker {
 public:
  InputMaker(const Encoding& encoding, unsigned seed) : encoding_(encoding), random_(seed) {
    if (IsMultiByte(encoding.kind)) pairs_ = &MappedPairs(encoding);
  }

  Bytes make(std::size_t length) {
    Bytes input;
    while (input.size() < length) {
      const unsigned kind = below(20);
      if (kind < 7) {
        asciiRun(input);
      } else if (kind < 15) {
        characters(input, 1 + below(24));
      } else if (kind < 18) {
        input.push_back(static_cast<unsigned char>(below(256)));
      } else {
        breaker(input);
      }
    }
    input.resize(length);
    return input;
  }

 private:
  unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }

  bool utf16() const {
    return encoding_.kind == DecoderKind::Utf16Le || encoding_.kind == DecoderKind::Utf16Be;
  }

  void unit(Bytes& input, char32_t u) const {
    const auto high = static_cast<unsigned char>(u >> 8);
    const auto low = static_cast<unsigned char>(u & 0xFF);
    if (encoding_.kind == DecoderKind::Utf16Be) {
      input.insert(input.end(), {high, low});
    } else {
      input.insert(input.end(), {low, high});
    }
  }

  // ASCII of a length around the ends of the first blocks (in UTF-16: ASCII code units).
  void asciiRun(Bytes& input) {
    static constexpr std::size_t kLengths[] = {0,  1,  2,  3,  7,  8,  9,  14, 15, 16, 17, 18,
                                               30, 31, 32, 33, 34, 46, 47, 48, 49, 50, 64, 65};
    const std::size_t length = below(4) == 0 ? below(80) : kLengths[below(std::size(kLengths))];
    for (std::size_t k = 0; k < length; ++k) {
      const auto byte =
          static_cast<unsigned char>(below(4) == 0 ? below(0x80) : 0x20 + below(0x5F));
      if (utf16()) {
        unit(input, byte);
      } else {
        input.push_back(byte);
      }
    }
  }

  // Characters that the encoding's fast paths take.
  void characters(Bytes& input, std::size_t count) {
    if (encoding_.kind == DecoderKind::Iso2022Jp) input.insert(input.end(), {kEscape, 0x24, 0x42});
    for (std::size_t k = 0; k < count; ++k) {
      if (pairs_ != nullptr) {
        const Bytes& pair = (*pairs_)[below(static_cast<unsigned>(pairs_->size()))];
        input.insert(input.end(), pair.begin(), pair.end());
      } else if (utf16()) {
        const unsigned form = below(9);
        if (form == 8) {
          unit(input, char32_t{1} << (7 + below(9)));  // one bit that makes a unit not ASCII
        } else if (form == 0) {
          unit(input, 0xD800 + below(0x400));
          unit(input, 0xDC00 + below(0x400));
        } else if (form < 3) {
          unit(input, 0x80 + below(0x80));  // Latin-1: the high byte 0, the low one not ASCII
        } else if (form < 4) {
          unit(input, 0x100 + below(0x700));
        } else if (form < 6) {
          unit(input, 0x800 + below(0xD000));
        } else {
          unit(input, below(0x80));
        }
      } else if (encoding_.kind == DecoderKind::Utf8) {
        static constexpr char32_t kFrom[] = {0x80, 0x800, 0xE000, 0x10000};
        static constexpr char32_t kTo[] = {0x7FF, 0xD7FF, 0xFFFF, 0x10FFFF};
        const std::size_t range = below(4);
        const std::string bytes =
            ToUtf8(std::u32string(1, kFrom[range] + below(kTo[range] - kFrom[range] + 1)));
        input.insert(input.end(), bytes.begin(), bytes.end());
      } else {
        input.push_back(static_cast<unsigned char>(0x80 + below(0x80)));
      }
    }
    if (encoding_.kind == DecoderKind::Iso2022Jp) input.insert(input.end(), {kEscape, 0x28, 0x42});
  }

  // What breaks a run: a lead byte before ASCII or at the end, a lone surrogate, an escape.
  void breaker(Bytes& input) {
    if (utf16()) {
      unit(input, 0xD800 + below(0x800));
      return;
    }
    if (encoding_.kind == DecoderKind::Iso2022Jp && below(2) == 0) {
      static const Bytes kEscapes[] = {{kEscape, 0x24, 0x42}, {kEscape, 0x28, 0x42},
                                       {kEscape, 0x28, 0x4A}, {kEscape, 0x28, 0x49},
                                       {kEscape, 0x24},       {kEscape}};
      const Bytes& escape = kEscapes[below(std::size(kEscapes))];
      input.insert(input.end(), escape.begin(), escape.end());
      return;
    }
    if (pairs_ != nullptr) {
      input.push_back((*pairs_)[below(static_cast<unsigned>(pairs_->size()))][0]);
    } else {
      input.push_back(static_cast<unsigned char>(0x80 + below(0x80)));
    }
    input.push_back(static_cast<unsigned char>(0x20 + below(0x5F)));
  }

  const Encoding& encoding_;
  std::mt19937 random_;
  const std::vector<Bytes>* pairs_ = nullptr;
};

class FastPathTest : public ::testing::TestWithParam<const Encoding*> {
 protected:
  // Compares the text of `decode(input)` with the literal decoder's, for inputs from `seed` on.
  template <class Decode>
  void compare(unsigned seed, int inputs, std::size_t length, Decode decode) {
    const Encoding& encoding = *GetParam();
    InputMaker maker(encoding, seed);
    int failures = 0;
    for (int round = 0; round < inputs && failures < 3; ++round) {
      const Bytes input = maker.make(length);
      const std::string expected = ToUtf8(ReferenceDecode(encoding.name, input));
      const std::string actual = decode(input);
      if (actual != expected) {
        ++failures;
        ADD_FAILURE() << encoding.name << " on " << Hex(input) << "\n  decodes to "
                      << Render(actual) << "\n  expected   " << Render(expected);
      }
    }
  }
};

TEST_P(FastPathTest, WholeInputsDecodeAsTheLiteralDecoderDecodesThem) {
  compare(1, 150, 400, [&](const Bytes& input) { return DecodeWhole(*GetParam(), input); });
}

TEST_P(FastPathTest, InputSplitAtEveryPositionNearTheFirstBlocksDecodesTheSame) {
  InputMaker maker(*GetParam(), 2);
  for (int round = 0; round < 4; ++round) {
    const Bytes input = maker.make(120);
    const std::string expected = ToUtf8(ReferenceDecode(GetParam()->name, input));
    for (std::size_t at = 0; at <= 72; ++at) {
      for (std::size_t second : {std::size_t{1}, std::size_t{16}, std::size_t{17}}) {
        const std::string actual = DecodeInChunks(*GetParam(), input, {at, second}, 4 * 120);
        ASSERT_TRUE(actual == expected)
            << "split at " << at << " and " << at + second << " of " << Hex(input)
            << "\n  decodes to " << Render(actual) << "\n  expected   " << Render(expected);
      }
    }
  }
}

TEST_P(FastPathTest, EveryOutputSpaceAroundTheRoomOfTheFastPathsDecodesTheSame) {
  InputMaker maker(*GetParam(), 3);
  for (int round = 0; round < 3; ++round) {
    const Bytes input = maker.make(300);
    const std::string expected = ToUtf8(ReferenceDecode(GetParam()->name, input));
    for (std::size_t room = 4; room <= 80; ++room) {
      const std::string actual = DecodeInChunks(*GetParam(), input, {}, room);
      ASSERT_TRUE(actual == expected)
          << "output space " << room << " for " << Hex(input) << "\n  decodes to " << Render(actual)
          << "\n  expected   " << Render(expected);
    }
  }
}

TEST_P(FastPathTest, RandomPiecesIntoRandomOutputSpacesDecodeTheSame) {
  std::mt19937 random(4);
  compare(5, 150, 300, [&](const Bytes& input) {
    std::vector<std::size_t> pieces;
    for (std::size_t total = 0; total < input.size(); total += pieces.back()) {
      pieces.push_back(std::uniform_int_distribution<std::size_t>(0, 70)(random));
    }
    return DecodeInChunks(*GetParam(), input, pieces,
                          std::uniform_int_distribution<std::size_t>(4, 100)(random));
  });
}

std::vector<const Encoding*> EncodingsWithFastPaths() {
  std::vector<const Encoding*> all;
  for (const Encoding& encoding : tables::kEncodings) {
    if (encoding.kind != DecoderKind::Replacement) all.push_back(&encoding);
  }
  return all;
}

std::string TestName(const ::testing::TestParamInfo<const Encoding*>& info) {
  std::string name(info.param->name);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Encodings, FastPathTest, ::testing::ValuesIn(EncodingsWithFastPaths()),
                         TestName);

// Every two-byte sequence, twice in a row, so that the second is read by the run of sequences
// that the first began, and after it an ASCII byte, then a sequence cut off by the end.
class EveryPairTest : public ::testing::TestWithParam<const Encoding*> {};

TEST_P(EveryPairTest, DecodesAsTheLiteralDecoder) {
  const Encoding& encoding = *GetParam();
  const bool iso2022 = encoding.kind == DecoderKind::Iso2022Jp;
  int failures = 0;
  for (unsigned lead = 0x21; lead < 0x100 && failures < 3; ++lead) {
    Bytes input = iso2022 ? Bytes{kEscape, 0x24, 0x42} : Bytes{};
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const auto l = static_cast<unsigned char>(lead);
      const auto t = static_cast<unsigned char>(trail);
      input.insert(input.end(), {l, t, l, t, 0x41});
    }
    input.push_back(static_cast<unsigned char>(lead));
    const std::string expected = ToUtf8(ReferenceDecode(encoding.name, input));
    const std::string actual = DecodeWhole(encoding, input);
    if (actual != expected) {
      ++failures;
      ADD_FAILURE() << encoding.name << ", lead byte " << Hex({static_cast<unsigned char>(lead)})
                    << ":\n  decodes to " << Render(actual) << "\n  expected   "
                    << Render(expected);
    }
  }
}

std::vector<const Encoding*> MultiByteEncodings() {
  std::vector<const Encoding*> all;
  for (const Encoding& encoding : tables::kEncodings) {
    if (IsMultiByte(encoding.kind)) all.push_back(&encoding);
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Encodings, EveryPairTest, ::testing::ValuesIn(MultiByteEncodings()),
                         TestName);

}  // namespace
}  // namespace svgfill::xmltree::charset
