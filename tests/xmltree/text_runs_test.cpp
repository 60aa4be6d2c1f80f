// The bulk copies of texts, by every method this processor has, against the rules they stand
// for, one byte at a time: where they stop, the bytes they copy, the line feeds, the bytes the
// writer escapes and those beyond ASCII. The runs are the length of every block size and either
// side of it, with the stop and the bytes that matter on each side of each block's end; their
// buffers end right after the slack the copies may read, so that a sanitizer build sees a load
// that reaches past it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "simd/text_runs.h"

namespace svgfill::xmltree::scan {
namespace {

bool Stops(TextRules rules, unsigned char c) {
  const bool control = c < 0x20 && c != '\t' && c != '\n';
  switch (rules) {
    case TextRules::CharData:
      return c == '<' || c == '&' || c == ']' || control;
    case TextRules::DoubleQuoted:
      return c == '"' || c == '<' || c == '&' || control;
    case TextRules::SingleQuoted:
      return c == '\'' || c == '<' || c == '&' || control;
    case TextRules::CData:
      return c == ']' || control;
  }
  return true;
}

TextRun Reference(TextRules rules, const std::vector<unsigned char>& bytes, std::size_t size) {
  TextRun run;
  while (run.taken < size && !Stops(rules, bytes[run.taken])) {
    const unsigned char c = bytes[run.taken++];
    run.lines += c == '\n';
    run.escaped |= c == '"' || c == '\'' || c == '>';
    run.wide |= c >= 0x80;
  }
  return run;
}

// A copy's run as the reference gives it: where it stopped, and what it passed.
::testing::AssertionResult SameRun(const TextRun& got, const TextRun& want) {
  if (got.taken == want.taken && got.lines == want.lines && got.escaped == want.escaped &&
      got.wide == want.wide) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "taken " << got.taken << " (want " << want.taken << "), lines " << got.lines << " ("
         << want.lines << "), escaped " << got.escaped << " (" << want.escaped << "), wide "
         << got.wide << " (" << want.wide << ")";
}

constexpr TextRules kAllRules[] = {TextRules::CharData, TextRules::DoubleQuoted,
                                   TextRules::SingleQuoted, TextRules::CData};

TEST(TextRunsTest, EveryMethodCopiesByTheRules) {
  // Bytes a text is made of: mostly plain, then the ones some rule or flag looks at.
  static constexpr unsigned char kPlain[] = {'a', 'z', '0', ' ', '-', '.', '#', ';', '\t'};
  static constexpr unsigned char kSpecial[] = {'\n', '"',  '\'', '>',  '<',  '&', ']',
                                               0x0D, 0x01, 0x1F, 0x80, 0xC3, 0xFF};
  static constexpr std::size_t kSizes[] = {0,   1,   15,  16,  17,  31,  32,  33,  47,
                                           48,  63,  64,  65,  95,  96,  97,  127, 128,
                                           129, 191, 192, 193, 255, 256, 257, 1000};
  std::mt19937_64 random(23);
  for (const RunMethod method : RunMethods()) {
    for (const TextRules rules : kAllRules) {
      const TextRunCopy copy = TextRunCopyBy(method, rules);
      for (const std::size_t size : kSizes) {
        for (int round = 0; round < 200; ++round) {
          std::vector<unsigned char> bytes(size + kScanSlack);
          for (unsigned char& b : bytes) b = kPlain[random() % sizeof kPlain];
          // A few bytes that matter, at random places and at the edges of the blocks.
          const int specials = static_cast<int>(random() % 4);
          for (int i = 0; i < specials && size > 0; ++i) {
            std::size_t at = random() % size;
            if (random() % 2 == 0) {
              const std::size_t edge = (random() % 5 + 1) * 16;
              at = std::min(size - 1, edge - 1 + random() % 3);
            }
            bytes[at] = kSpecial[random() % sizeof kSpecial];
          }
          // The slack holds anything, a stop included: it is never part of the run.
          for (std::size_t i = size; i < bytes.size(); ++i) {
            bytes[i] = kSpecial[random() % sizeof kSpecial];
          }
          std::vector<unsigned char> out(size + kScanSlack, 0xAA);
          const TextRun got = copy(bytes.data(), size, out.data());
          const TextRun want = Reference(rules, bytes, size);
          SCOPED_TRACE(::testing::Message()
                       << "method " << static_cast<int>(method) << " rules "
                       << static_cast<int>(rules) << " size " << size << " round " << round);
          ASSERT_TRUE(SameRun(got, want));
          EXPECT_EQ(std::memcmp(out.data(), bytes.data(), got.taken), 0);
        }
      }
    }
  }
}

// Every byte value, at every place of two blocks of each size and past them, by every method:
// the wider methods tell bytes apart by tables, which must agree with the rules for each byte.
TEST(TextRunsTest, EveryByteValueIsToldApartByEveryMethod) {
  for (const RunMethod method : RunMethods()) {
    for (const TextRules rules : kAllRules) {
      const TextRunCopy copy = TextRunCopyBy(method, rules);
      for (unsigned value = 0; value < 256; ++value) {
        for (std::size_t at = 0; at < 70; ++at) {
          const std::size_t size = 80;
          std::vector<unsigned char> bytes(size + kScanSlack, 'a');
          bytes[at] = static_cast<unsigned char>(value);
          std::vector<unsigned char> out(size + kScanSlack);
          const TextRun got = copy(bytes.data(), size, out.data());
          const TextRun want = Reference(rules, bytes, size);
          SCOPED_TRACE(::testing::Message()
                       << "method " << static_cast<int>(method) << " rules "
                       << static_cast<int>(rules) << " byte " << value << " at " << at);
          ASSERT_TRUE(SameRun(got, want));
        }
      }
    }
  }
}

// The reader copies a text's first block inline and the rest by the best method: the two
// together as one copy.
TEST(TextRunsTest, FirstBlockThenTheRestIsOneCopy) {
  std::mt19937_64 random(7);
  for (std::size_t size = 0; size <= 200; ++size) {
    std::vector<unsigned char> bytes(size + kScanSlack, 'x');
    for (std::size_t i = size; i < bytes.size(); ++i) bytes[i] = '"';
    if (size > 0 && random() % 2 == 0) bytes[random() % size] = '"';
    if (size > 0) bytes[random() % size] = random() % 2 == 0 ? '\n' : 0xE2;
    std::vector<unsigned char> out(size + kScanSlack);
    TextRun run = CopyFirstBlock<ValueRules<'"'>>(bytes.data(), size, out.data());
    if (run.taken == kBlock) {
      run.append(BestTextRunCopy(TextRules::DoubleQuoted)(bytes.data() + kBlock, size - kBlock,
                                                          out.data() + kBlock));
    }
    const TextRun want = Reference(TextRules::DoubleQuoted, bytes, size);
    SCOPED_TRACE(::testing::Message() << "size " << size);
    ASSERT_EQ(run.taken, want.taken);
    EXPECT_EQ(run.lines, want.lines);
    EXPECT_EQ(run.wide, want.wide);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data(), run.taken), 0);
  }
}

}  // namespace
}  // namespace svgfill::xmltree::scan
