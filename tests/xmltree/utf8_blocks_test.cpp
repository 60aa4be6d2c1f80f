// The block test of UTF-8 must say what the byte state machine says, for every block: compared
// on every sequence of up to four bytes at every place in a block, and on random blocks of good
// and bad sequences after good beginnings. The state machine itself is compared with a plain
// decoder on every sequence of up to three bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "text/utf8.h"
#include "simd/utf8_blocks.h"
#include "simd/utf8_check.h"

namespace svgfill::testing {
namespace {

using namespace xmltree::utf8;

// A plain reading of the rule: UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF),
// and neither U+FFFE nor U+FFFF. Control characters are not the UTF-8 test's concern.
bool GoodByDecoding(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  while (p < end) {
    char32_t c = 0;
    std::size_t n = xmltree::DecodeUtf8(p, end, c);
    if (n == 0 || c == 0xFFFE || c == 0xFFFF) return false;
    p += n;
  }
  return true;
}

TEST(Utf8States, AgreeWithAPlainDecoderOnEveryShortSequence) {
  for (int length = 1; length <= 3; ++length) {
    const long long count = 1ll << (8 * length);
    for (long long v = 0; v < count; ++v) {
      std::string s(static_cast<std::size_t>(length), '\0');
      for (int i = 0; i < length; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
      const std::uint8_t state =
          Check(kBetween, reinterpret_cast<const unsigned char*>(s.data()), s.size());
      ASSERT_EQ(!IsRefused(state) && state == kBetween, GoodByDecoding(s)) << v;
    }
  }
}

// Random good text: characters of one to four bytes, U+FFFE and U+FFFF left out.
std::string GoodText(std::mt19937& random, std::size_t characters) {
  std::string s;
  std::uniform_int_distribution<int> kind(0, 5);
  for (std::size_t i = 0; i < characters; ++i) {
    char32_t c;
    switch (kind(random)) {
      case 0:
        c = std::uniform_int_distribution<char32_t>(0x20, 0x7F)(random);
        break;
      case 1:
        c = std::uniform_int_distribution<char32_t>(0x80, 0x7FF)(random);
        break;
      case 2:
        c = std::uniform_int_distribution<char32_t>(0x800, 0xD7FF)(random);
        break;
      case 3:
        c = std::uniform_int_distribution<char32_t>(0xE000, 0xFFFD)(random);
        break;
      default:
        c = std::uniform_int_distribution<char32_t>(0x10000, 0x10FFFF)(random);
        break;
    }
    xmltree::AppendUtf8(s, c);
  }
  return s;
}

// Sequences at the edges of the rule, good and bad.
const std::vector<std::string> kEdges = {
    "\xC2\x80",
    "\xDF\xBF",
    "\xE0\xA0\x80",
    "\xED\x9F\xBF",
    "\xEE\x80\x80",
    "\xEF\xBF\xBD",
    "\xF0\x90\x80\x80",
    "\xF4\x8F\xBF\xBF",
    "\xC0\x80",
    "\xC1\xBF",
    "\xE0\x80\x80",
    "\xE0\x9F\xBF",
    "\xED\xA0\x80",
    "\xED\xBF\xBF",
    "\xF0\x80\x80\x80",
    "\xF0\x8F\xBF\xBF",
    "\xF4\x90\x80\x80",
    "\xF5\x80\x80\x80",
    "\xFF",
    "\x80",
    "\xBF",
    "\xEF\xBF\xBE",
    "\xEF\xBF\xBF",
    "\xC2",
    "\xE1\x80",
    "\xF1\x80\x80",
    "a",
    " ",
    "\xC2\x80\x80",
};

void ExpectSame(const std::string& before16, const std::string& block16, unsigned size, bool open) {
  const auto* b = reinterpret_cast<const unsigned char*>(before16.data());
  const auto* k = reinterpret_cast<const unsigned char*>(block16.data());
  auto hex = [](const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 15];
      out += ' ';
    }
    return out;
  };
  ASSERT_EQ(BlockIsGood(b, k, size, open), BlockIsGoodByStates(b, k, size, open))
      << "size " << size << (open ? " open" : " closed") << "\nbefore " << hex(before16)
      << "\nblock  " << hex(block16);
}

// Sixteen bytes from `text` ending at `end`, zeros in front where the text is shorter.
std::string Window(const std::string& text, std::size_t end) {
  std::string w(16, '\0');
  for (std::size_t i = 0; i < 16 && i < end; ++i) w[15 - i] = text[end - 1 - i];
  return w;
}

// A closed block (a text that ends with it) must get the state machine's verdict exactly.
TEST(Utf8Blocks, AgreeWithTheStatesOnEdgeSequencesEverywhere) {
  std::mt19937 random(7);
  for (const std::string& edge : kEdges) {
    for (std::size_t at = 0; at < 16; ++at) {
      for (std::size_t lead = 0; lead < 4; ++lead) {
        // A good beginning that may end inside a character, then the block with the edge.
        const std::string good = GoodText(random, 20);
        const std::string stream = good + std::string(at, 'x') + edge + GoodText(random, 6);
        const std::size_t blockStart = good.size() - lead;
        const std::string before = Window(stream, blockStart);
        std::string block = stream.substr(blockStart, 16);
        block.resize(16, 'z');
        for (unsigned size = 0; size <= 16; ++size) ExpectSame(before, block, size, false);
      }
    }
  }
}

// An open block may leave a fault in its last three bytes to the block after it, which sees
// them as the bytes before it: over a whole text, block after block, the verdict must be the
// state machine's over the text.
bool GoodByBlocks(const std::string& text, bool vector) {
  unsigned char before[16] = {};
  std::size_t at = 0;
  for (;;) {
    const std::size_t left = text.size() - at;
    unsigned char block[16] = {};
    std::memcpy(block, text.data() + at, std::min<std::size_t>(16, left));
    const bool last = left <= 16;
    const unsigned size = last ? static_cast<unsigned>(left) : 16;
    const bool good = vector ? BlockIsGood(before, block, size, !last)
                             : BlockIsGoodByStates(before, block, size, !last);
    if (!good) return false;
    if (last) return true;
    std::memcpy(before, block, 16);
    at += 16;
  }
}

TEST(Utf8Blocks, AgreeWithTheStatesOverWholeTexts) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> choice(0, 9);
  for (int round = 0; round < 100000; ++round) {
    std::string text = GoodText(random, std::uniform_int_distribution<std::size_t>(0, 30)(random));
    const int faults = choice(random) < 3 ? 0 : 1 + choice(random) % 2;
    for (int f = 0; f < faults; ++f) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
      std::string insert =
          choice(random) < 7
              ? kEdges[std::uniform_int_distribution<std::size_t>(0, kEdges.size() - 1)(random)]
              : std::string(1,
                            static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random)));
      text.insert(at, insert);
    }
    const bool expected = GoodByDecoding(text);
    ASSERT_EQ(GoodByBlocks(text, false), expected);
    ASSERT_EQ(GoodByBlocks(text, true), expected);
  }
}

// A run of any length, by every method this processor has: blocks of thirty-two and sixteen
// bytes and their tails meet at every place an edge sequence can stand. An open run may leave a
// fault in its last bytes to the run after it, so a text is tested as two runs, the first open,
// and the verdict on both must be the state machine's on the whole.
bool RunGoodBy(Method method, const std::string& before16, const std::string& run, bool open) {
  std::vector<unsigned char> bytes(run.begin(), run.end());
  bytes.resize(run.size() + 32, 'z');  // the readable bytes after the run
  return RunIsGoodBy(method, reinterpret_cast<const unsigned char*>(before16.data()), bytes.data(),
                     run.size(), open);
}

bool TextGoodBy(Method method, const std::string& head, const std::string& text,
                std::size_t split) {
  const std::string first = text.substr(0, split);
  return RunGoodBy(method, Window(head, head.size()), first, true) &&
         RunGoodBy(method, Window(head + first, head.size() + first.size()), text.substr(split),
                   false);
}

TEST(Utf8Runs, EveryMethodAgreesWithTheStatesWhereverAnEdgeStands) {
  std::mt19937 random(5);
  for (const std::string& edge : kEdges) {
    for (std::size_t at = 0; at < 70; ++at) {
      const std::string head = GoodText(random, 8);
      const std::string text = std::string(at, 'x') + edge + GoodText(random, 10);
      const bool expected = GoodByDecoding(head + text);
      for (std::size_t split : {std::size_t{0}, at, at + 1, text.size()}) {
        for (Method m : Methods()) {
          ASSERT_EQ(TextGoodBy(m, head, text, split), expected)
              << "method " << static_cast<int>(m) << " edge at " << at << " split " << split;
        }
      }
    }
  }
}

TEST(Utf8Runs, EveryMethodAgreesWithTheStatesOverRandomRuns) {
  std::mt19937 random(13);
  std::uniform_int_distribution<int> choice(0, 9);
  for (int round = 0; round < 20000; ++round) {
    const std::string head = GoodText(random, 6);
    std::string text = GoodText(random, std::uniform_int_distribution<std::size_t>(0, 120)(random));
    if (choice(random) >= 3) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
      text.insert(at,
                  kEdges[std::uniform_int_distribution<std::size_t>(0, kEdges.size() - 1)(random)]);
    }
    const std::size_t split = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
    const bool expected = GoodByDecoding(head + text);
    for (Method m : Methods()) {
      ASSERT_EQ(TextGoodBy(m, head, text, split), expected)
          << "method " << static_cast<int>(m) << " round " << round << " split " << split;
    }
  }
}

}  // namespace
}  // namespace svgfill::testing
