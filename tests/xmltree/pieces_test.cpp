// Reading in pieces gives what reading whole gives: the look-ahead of the reader's fast paths
// (expected attribute names, short values, names in place) must never see bytes of a block that
// a refill has replaced, nor the stale bytes after a short block's end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "read_write.h"

namespace svgfill::testing {
namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(SVGFILL_TEST_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An expected attribute recorded from the bytes it was read from, after "=" and the quote had
// refilled the buffer: the next rect's "y" was written back as "x".
TEST(PiecesTest, AttributeReadAcrossARefillKeepsItsName) {
  const std::string input = Fixture("attr-rename.svg");
  const RoundTrip whole = ReadAndWrite(input);
  EXPECT_EQ(whole.error, "");
  EXPECT_NE(whole.output.find("<rect id=\"b\" y=\"5\">"), std::string::npos);
  EXPECT_EQ(whole.output.find("<rect id=\"b\" x=\"5\">"), std::string::npos);
}

// The same through three pieces, as a pipe hands them out.
TEST(PiecesTest, ThreePiecesOfAPipe) {
  const std::string first = "<r><a i=\"1\" x=";
  const std::string second = "\"1\" aaaaaaaay=\"2\"/>";
  const std::string third = "<a i=\"3\" y=\"5\"/><!--" + std::string(100, '0') + "--></r>";
  const std::string input = first + second + third;
  const RoundTrip pieces = ReadAndWriteOnce(input, {first.size(), first.size() + second.size()});
  EXPECT_EQ(pieces.error, "");
  EXPECT_EQ(pieces.output,
            "<?xml version=\"1.0\"?><r><a i=\"1\" x=\"1\" aaaaaaaay=\"2\"></a>"
            "<a i=\"3\" y=\"5\"></a><!--" +
                std::string(100, '0') + "--></r>");
  EXPECT_EQ(ReadAndWrite(input).output, pieces.output);
}

}  // namespace
}  // namespace svgfill::testing
