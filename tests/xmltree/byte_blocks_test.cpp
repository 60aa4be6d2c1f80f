// The vector block of the byte scans against the plain one, operation by operation, on random
// bytes and on the bytes at the edges of every test (the build without vector blocks compares
// the plain block with itself, and runs everything else on it).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "simd/byte_block_scalar.h"
#include "simd/byte_scan.h"

namespace svgfill::xmltree::scan {
namespace {

using Plain = scalar::Block;

std::array<unsigned char, 16> RandomBytes(std::mt19937_64& random) {
  // Mostly the bytes the tests look at and their neighbours, some anything.
  static constexpr unsigned char kNear[] = {0x00, 0x01, 0x08, 0x09, 0x0A, 0x0D, 0x1F, 0x20, 0x21,
                                            '"',  '&',  '\'', '-',  '.',  '/',  '0',  '9',  ':',
                                            ';',  '<',  '>',  '@',  'A',  'Z',  '[',  ']',  '_',
                                            '`',  'a',  'z',  '{',  0x7F, 0x80, 0xBF, 0xC0, 0xFF};
  std::array<unsigned char, 16> bytes{};
  for (unsigned char& b : bytes) {
    b = random() % 2 == 0 ? kNear[random() % sizeof kNear] : static_cast<unsigned char>(random());
  }
  return bytes;
}

TEST(ByteBlocksTest, VectorBlockAgreesWithThePlainOne) {
  std::mt19937_64 random(16);
  for (int round = 0; round < 20000; ++round) {
    const std::array<unsigned char, 16> bytes = RandomBytes(random);
    const std::array<unsigned char, 16> other = RandomBytes(random);
    const Block v = Block::Load(bytes.data());
    const Plain s = Plain::Load(bytes.data());
    const unsigned char c = RandomBytes(random)[0];
    const unsigned char lo = RandomBytes(random)[0];
    const unsigned char hi = static_cast<unsigned char>(lo + random() % (256 - lo));
    SCOPED_TRACE(::testing::Message()
                 << "round " << round << " c " << int{c} << " lo " << int{lo} << " hi " << int{hi});
    EXPECT_EQ(v.eq(c).lanes(), s.eq(c).lanes());
    EXPECT_EQ(v.eq(Block::Load(other.data())).lanes(), s.eq(Plain::Load(other.data())).lanes());
    EXPECT_EQ(v.eq(Block::Load(bytes.data())).lanes(), 0xFFFFu);
    if (c != 0) {
      EXPECT_EQ(v.below(c).lanes(), s.below(c).lanes());
    }
    EXPECT_EQ(v.high().lanes(), s.high().lanes());
    EXPECT_EQ(v.within(lo, hi).lanes(), s.within(lo, hi).lanes());
    std::array<unsigned char, 16> folded{};
    std::array<unsigned char, 16> plainFolded{};
    v.folded().store(folded.data());
    s.folded().store(plainFolded.data());
    EXPECT_EQ(folded, plainFolded);
    // The masks' own operations, on a mask of each kind.
    const Mask m = v.eq(c) | v.high();
    const scalar::Mask n = s.eq(c) | s.high();
    EXPECT_EQ(m.any(), n.any());
    if (m.any()) {
      EXPECT_EQ(m.first(), n.first());
    }
    EXPECT_EQ(m.count(), n.count());
    EXPECT_EQ((~m).lanes(), (~n).lanes());
    const unsigned lane = static_cast<unsigned>(random() % 17);
    EXPECT_EQ(m.before(lane).lanes(), n.before(lane).lanes());
    EXPECT_EQ((m & Mask::Before(lane)).lanes(), (n & scalar::Mask::Before(lane)).lanes());
  }
}

// The tests of the scans against the byte rules they stand for.
TEST(ByteBlocksTest, ScanTestsMatchTheirRules) {
  for (unsigned b = 0; b < 256; ++b) {
    std::array<unsigned char, 16> bytes{};
    bytes.fill(static_cast<unsigned char>(b));
    const Block block = Block::Load(bytes.data());
    const auto at = [](Mask m) { return (m.lanes() & 1) != 0; };
    const bool space = b == ' ' || b == '\t' || b == '\n' || b == '\r';
    const bool nameByte = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                          (b >= '0' && b <= '9') || b == '_' || b == ':' || b == '.' || b == '-' ||
                          b >= 0x80;
    const bool control = b < 0x20 && b != '\t' && b != '\n';
    SCOPED_TRACE(b);
    EXPECT_EQ(at(WhiteSpaceEnds{}(block)), !space);
    EXPECT_EQ(at(NameEnds{}(block)), !nameByte);
    EXPECT_EQ(at(ValueStops<'"'>{}(block)),
              b == '"' || b == '<' || b == '&' || control || b >= 0x80);
    EXPECT_EQ(at(ValueRules<'\''>{}(block)), b == '\'' || b == '<' || b == '&' || control);
    EXPECT_EQ(at(CharDataRules{}(block)), b == '<' || b == '&' || b == ']' || control);
    EXPECT_EQ(at(CDataRules{}(block)), b == ']' || control);
    EXPECT_EQ(at(EscapedCharacters{}(block)),
              b == '&' || b == '<' || b == '>' || b == '"' || b == '\'');
  }
}

}  // namespace
}  // namespace svgfill::xmltree::scan
