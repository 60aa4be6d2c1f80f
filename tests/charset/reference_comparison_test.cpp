// The decoders against the slow literal ones on many generated inputs: every malformed
// sequence must be split between U+FFFD and the characters after it exactly as the
// standard's byte-at-a-time handlers split it.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "charset_test_support.h"
#include "reference_decoders.h"

namespace svgfill::xmltree::charset {
namespace {

using testing::Bytes;
using testing::DecodeInChunks;
using testing::DecodeWhole;
using testing::EncodingNamed;
using testing::ReferenceDecode;
using testing::Render;

// Bytes that play a part in some encoding's sequences: ASCII that can be a trail byte, digits
// of gb18030, the escape bytes of iso-2022-jp, lead and trail bytes and their range ends.
const Bytes kTellingBytes = {
    0x00, 0x0A, 0x0E, 0x0F, 0x1B, 0x21, 0x24, 0x28, 0x30, 0x35, 0x39, 0x3A, 0x40, 0x41,
    0x42, 0x49, 0x4A, 0x5C, 0x5F, 0x60, 0x7E, 0x7F, 0x80, 0x81, 0x84, 0x87, 0x88, 0x8E,
    0x8F, 0x90, 0x9F, 0xA0, 0xA1, 0xA4, 0xB0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE3,
    0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF9, 0xFA, 0xFC, 0xFD, 0xFE, 0xFF,
};

// Whole sequences that random bytes rarely form: escape sequences and four-byte gb18030.
const Bytes kTellingSequences[] = {
    {0x1B, 0x28, 0x42}, {0x1B, 0x28, 0x4A},       {0x1B, 0x28, 0x49},       {0x1B, 0x24, 0x42},
    {0x1B, 0x24, 0x40}, {0x81, 0x30, 0x81, 0x30}, {0x84, 0x31, 0xA4, 0x39}, {0x8F, 0xB0, 0xA1},
};

// Up to `maxLength` bytes: random ones, telling ones and telling sequences.
Bytes RandomInput(std::mt19937& random, std::size_t maxLength) {
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  std::uniform_int_distribution<int> choice(0, 7);
  std::uniform_int_distribution<std::size_t> telling(0, kTellingBytes.size() - 1);
  std::uniform_int_distribution<std::size_t> sequence(0, std::size(kTellingSequences) - 1);
  std::uniform_int_distribution<int> any(0, 255);
  const std::size_t size = length(random);
  Bytes input;
  while (input.size() < size) {
    const int kind = choice(random);
    if (kind == 0) {
      input.push_back(static_cast<unsigned char>(any(random)));
    } else if (kind == 1) {
      const Bytes& s = kTellingSequences[sequence(random)];
      input.insert(input.end(), s.begin(), s.end());
    } else {
      input.push_back(kTellingBytes[telling(random)]);
    }
  }
  input.resize(size);
  return input;
}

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

class ReferenceComparisonTest : public ::testing::TestWithParam<std::string_view> {};

TEST_P(ReferenceComparisonTest, MatchesTheLiteralDecoderOnGeneratedInput) {
  const Encoding& encoding = EncodingNamed(GetParam());
  std::mt19937 random(20240521);
  int failures = 0;
  for (int round = 0; round < 30000 && failures < 5; ++round) {
    const Bytes input = RandomInput(random, 12);
    const std::string expected = Render(ReferenceDecode(encoding.name, input));
    const std::string actual = Render(DecodeWhole(encoding, input));
    if (actual != expected) {
      ++failures;
      ADD_FAILURE() << encoding.name << " on " << Hex(input) << "\n  decodes to " << actual
                    << "\n  expected   " << expected;
    }
  }
}

TEST_P(ReferenceComparisonTest, MatchesTheLiteralDecoderInRandomChunks) {
  const Encoding& encoding = EncodingNamed(GetParam());
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> chunk(0, 5);
  std::uniform_int_distribution<std::size_t> outputSize(4, 9);
  int failures = 0;
  for (int round = 0; round < 3000 && failures < 5; ++round) {
    const Bytes input = RandomInput(random, 40);
    std::vector<std::size_t> chunks;
    for (std::size_t total = 0; total < input.size();) {
      chunks.push_back(chunk(random));
      total += chunks.back();
    }
    const std::string expected = Render(ReferenceDecode(encoding.name, input));
    const std::string actual = Render(DecodeInChunks(encoding, input, chunks, outputSize(random)));
    if (actual != expected) {
      ++failures;
      ADD_FAILURE() << encoding.name << " on " << Hex(input) << "\n  decodes to " << actual
                    << "\n  expected   " << expected;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, ReferenceComparisonTest,
                         ::testing::Values("utf-8", "gbk", "gb18030", "big5", "euc-jp",
                                           "iso-2022-jp", "shift_jis", "euc-kr"),
                         [](const auto& test) {
                           std::string name(test.param);
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// Every sequence of up to four bytes drawn from the bytes that matter to UTF-8.
TEST(Utf8Decoder, MatchesTheLiteralDecoderOnAllShortSequences) {
  // One byte of each range that the UTF-8 rules tell apart, and the ends of the ranges.
  const Bytes alphabet = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                          0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  const Encoding& utf8 = EncodingNamed("utf-8");
  int failures = 0;
  std::vector<std::size_t> digits;
  for (std::size_t length = 1; length <= 4; ++length) {
    digits.assign(length, 0);
    while (failures < 5) {
      Bytes input;
      for (std::size_t d : digits) input.push_back(alphabet[d]);
      const std::string expected = Render(ReferenceDecode("utf-8", input));
      const std::string actual = Render(DecodeWhole(utf8, input));
      if (actual != expected) {
        ++failures;
        ADD_FAILURE() << Hex(input) << " decodes to " << actual << ", expected " << expected;
      }
      std::size_t k = 0;
      while (k < length && ++digits[k] == alphabet.size()) digits[k++] = 0;
      if (k == length) break;
    }
  }
}

}  // namespace
}  // namespace svgfill::xmltree::charset
