// The cache of recent names in front of the name table: names that share all but their last
// bytes, of every length the cache holds and one more, many more than its slots, each read
// where the block scan takes it in place and where it crosses a block.
#include <gtest/gtest.h>

#include <string>

#include "read_write.h"

namespace svgfill::testing {
namespace {

TEST(NameReaderTest, NamesThatDifferOnlyAtTheirEndStayApart) {
  for (std::size_t size = 2; size <= 33; ++size) {
    std::string input = "<r>";
    std::string written = "<?xml version=\"1.0\"?><r>";
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 600; ++i) {
        // The same bytes up to the last two, which count i in base 26.
        std::string name(size - 2, 'n');
        name += static_cast<char>('a' + i / 26 % 26);
        name += static_cast<char>('a' + i % 26);
        input += "<" + name + " " + name + "=\"" + std::to_string(i) + "\"/>";
        written += "<" + name + " " + name + "=\"" + std::to_string(i) + "\"></" + name + ">";
      }
    }
    input += "</r>";
    written += "</r>";
    SCOPED_TRACE(size);
    const RoundTrip read = ReadAndWrite(input);
    EXPECT_EQ(read.error, "");
    EXPECT_TRUE(read.output == written);
  }
}

}  // namespace
}  // namespace svgfill::testing
