// Every decoder, fed in pieces: whatever the split, with empty pieces between and small
// output spaces, the text must be the one that a single call gives.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "charset/charset_tables.h"
#include "charset_test_support.h"

namespace svgfill::xmltree::charset {
namespace {

using testing::Bytes;
using testing::DecodeInChunks;
using testing::DecodeWhole;
using testing::Render;

// Mostly bytes with a role in some encoding, valid sequences among malformed ones.
Bytes MixedInput(std::size_t length, unsigned seed) {
  // The pieces are picked without regard to the encoding under test, so a sequence valid in one is
  // malformed in another: 3D D8 A9 DC is U+1F4A9 in UTF-16LE, as F0 9F 92 A9 is in UTF-8. Pieces
  // of odd length also shift the pairing of bytes for the two-byte encodings.
  const Bytes pieces[] = {
      {0x41},
      {0x0A},
      {0xC3, 0xA9},
      {0xE2, 0x82, 0xAC},
      {0xF0, 0x9F, 0x92, 0xA9},
      {0x81, 0x30},
      {0x84, 0x31},
      {0xA4, 0x40},
      {0x88, 0x62},
      {0x8F, 0xB0, 0xA1},
      {0x1B, 0x24, 0x42},
      {0x1B, 0x28, 0x42},
      {0x1B, 0x28, 0x4A},
      {0x30, 0x21},
      {0x3D, 0xD8, 0xA9, 0xDC},
      {0x00, 0xDC},
      {0x82, 0xA0},
      {0xB0, 0xA1},
      {0x80},
      {0xFF},
      {0xED, 0xA0},
      {0xF0, 0x40},
      {0x8E, 0xA6},
      {0x1B},
  };
  // A fixed seed gives the same bytes on each run, so a failing split can be reproduced.
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  Bytes input;
  while (input.size() < length) {
    const Bytes& piece = pieces[pick(random)];
    input.insert(input.end(), piece.begin(), piece.end());
  }
  // The last piece may overshoot by up to three bytes; cutting it lets the input end inside a
  // sequence.
  input.resize(length);
  return input;
}

class SplitTest : public ::testing::TestWithParam<const Encoding*> {};

TEST_P(SplitTest, SplitAtEveryPositionGivesTheWholeText) {
  const Encoding& encoding = *GetParam();
  const Bytes input = MixedInput(200, 1);
  const std::string whole = Render(DecodeWhole(encoding, input));
  // Both ends are included: at 0 and at input.size() one side of the split is empty.
  for (std::size_t at = 0; at <= input.size(); ++at) {
    SCOPED_TRACE("split at " + std::to_string(at));
    ASSERT_EQ(Render(DecodeInChunks(encoding, input, {at, 0, 0}, 64)), whole);
  }
}

TEST_P(SplitTest, OneByteAtATimeIntoSmallOutputGivesTheWholeText) {
  const Encoding& encoding = *GetParam();
  const Bytes input = MixedInput(500, 2);
  const std::string whole = Render(DecodeWhole(encoding, input));
  // ASSERT above stops at the first bad split; here EXPECT lets the remaining output sizes run
  // after a failure.
  for (std::size_t outputSize : {4u, 5u, 7u}) {
    SCOPED_TRACE("output space " + std::to_string(outputSize));
    // Parentheses are needed: this is 500 pieces of one byte, where braces would make the two
    // pieces 500 and 1.
    EXPECT_EQ(Render(DecodeInChunks(encoding, input, std::vector<std::size_t>(input.size(), 1),
                                    outputSize)),
              whole);
  }
}

TEST_P(SplitTest, RandomPiecesWithEmptyOnesGiveTheWholeText) {
  const Encoding& encoding = *GetParam();
  // Declared outside the loop, so that each input is cut differently.
  std::mt19937 random(3);
  std::uniform_int_distribution<std::size_t> pieceSize(0, 6);
  for (unsigned seed = 10; seed < 60; ++seed) {
    const Bytes input = MixedInput(120, seed);
    std::vector<std::size_t> pieces;
    // The step reads back() only after the body has pushed a size. The sizes can add up to more
    // than the input: from a total of 119, a piece of 6 gives 125 for 120 bytes.
    for (std::size_t total = 0; total < input.size(); total += pieces.back()) {
      pieces.push_back(pieceSize(random));
    }
    ASSERT_EQ(Render(DecodeInChunks(encoding, input, pieces, 16)),
              Render(DecodeWhole(encoding, input)))
        << "input " << seed;
  }
}

TEST_P(SplitTest, EmptyInputWithoutEndChangesNothing) {
  const Encoding& encoding = *GetParam();
  std::unique_ptr<Decoder> decoder = MakeDecoder(encoding);
  unsigned char output[16];
  for (int i = 0; i < 3; ++i) {
    const DecodeResult result = decoder->decode({}, output, false);
    EXPECT_EQ(result.read, 0u);
    EXPECT_EQ(result.written, 0u);
    EXPECT_EQ(result.status, DecodeStatus::Done);
  }
  // The decoder then still decodes from its first state.
  const Bytes input = MixedInput(60, 4);
  std::string text;
  // Sixteen bytes of output may fill before all 60 input bytes are read, so the count read is
  // compared with a fresh decoder's as well as the text.
  const DecodeResult result = decoder->decode(input, output, false);
  text.append(reinterpret_cast<const char*>(output), result.written);
  std::unique_ptr<Decoder> fresh = MakeDecoder(encoding);
  unsigned char freshOutput[16];
  const DecodeResult freshResult = fresh->decode(input, freshOutput, false);
  EXPECT_EQ(result.read, freshResult.read);
  EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(freshOutput), freshResult.written));
}

std::vector<const Encoding*> AllEncodings() {
  std::vector<const Encoding*> all;
  // By reference, since the address kept must be that of the table's entry and not of a loop copy.
  for (const Encoding& encoding : tables::kEncodings) all.push_back(&encoding);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Encodings, SplitTest, ::testing::ValuesIn(AllEncodings()),
                         [](const auto& test) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, and they must be unique: "utf-16le" becomes "utf_16le".
                           std::string name(test.param->name);
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace svgfill::xmltree::charset
