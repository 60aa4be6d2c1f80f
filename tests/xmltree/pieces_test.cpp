// Reading in pieces gives what reading whole gives: the look-ahead of the reader's fast paths
// (expected attribute names, short values, names in place) must never see bytes of a block that
// a refill has replaced, nor the stale bytes after a short block's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "grammar_documents.h"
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

// A value read in the general way steps over the place of its length: that place must be
// room the text store gave, or the region's bookkeeping runs past its block and later texts are
// written beyond it (reduced from an Inkscape tutorial read in pieces).
TEST(PiecesTest, AValuesLengthHasItsRoomInTheTextStore) {
  const std::string input = Fixture("text-store-room.svg");
  const RoundTrip whole = ReadAndWriteOnce(input, {});
  ASSERT_EQ(whole.error, "");
  for (const std::size_t piece : {std::size_t{19}, std::size_t{20}, std::size_t{21}}) {
    const RoundTrip pieces = ReadAndWriteOnce(input, EveryNBytes(input.size(), piece));
    EXPECT_EQ(pieces.error, "") << piece;
    EXPECT_TRUE(pieces.output == whole.output) << piece;
  }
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

// A short block after a full one: the bytes after its end are the full block's. The quick path
// of an expected attribute must find the usual value's end inside the block, never in those
// bytes (here a quote, where the value's sixteenth byte comes in the next block). The sanitizer
// build overwrites those bytes, the second block's with a single quote.
TEST(PiecesTest, QuickValueEndsInsideAShortBlock) {
  const std::string name = "inkscape:transform-center-xxxyy";  // the longest expected name
  ASSERT_EQ(name.size(), 31u);
  std::string first = "<r><a " + name + "=\"1\"/><!--";
  const std::string second = " " + std::string(15, ' ') + name + "='123456789012345";
  ASSERT_EQ(second.size(), 64u);
  first.resize(4096 - 5, 'c');
  first += "--><a";
  first[second.size()] = '\'';  // left where the short block ends
  const std::string third = "6'/></r>";
  const std::string input = first + second + third;
  const std::size_t comment = first.find("<!--");
  const std::string written = "<?xml version=\"1.0\"?><r><a " + name + "=\"1\"></a>" +
                              first.substr(comment, first.size() - 2 - comment) + "<a " + name +
                              "=\"1234567890123456\"></a></r>";
  const RoundTrip pieces = ReadAndWriteOnce(input, {first.size(), first.size() + second.size()});
  EXPECT_EQ(pieces.error, "");
  EXPECT_EQ(pieces.output, written);
  EXPECT_EQ(ReadAndWrite(input).output, written);
}

// Cut points for reading `input` in pieces: mostly small pieces, some of a few blocks, and cuts
// right around the ends of the first two input blocks.
std::vector<std::size_t> RandomCuts(std::string_view input, std::mt19937_64& random) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = 0; at < input.size();) {
    const std::uint64_t kind = random() % 10;
    const std::size_t piece = kind < 6   ? 1 + random() % 16
                              : kind < 9 ? 1 + random() % 300
                                         : 1 + random() % (3 * 4096);
    at += piece;
    if (at < input.size()) cuts.push_back(at);
  }
  for (const std::size_t block : {std::size_t{4096}, std::size_t{8192}}) {
    const std::size_t near = block - 3 + random() % 7;
    if (near < input.size()) cuts.push_back(near);
  }
  return cuts;
}

// Cut points in large pieces, with a cut before or after some of the bytes that end a part of a
// token ("=", quotes, "<", ">", white space): a fast path that keeps a view into the block while
// the next byte refills it then meets a block of other bytes at the same place, and a later one
// finds a whole block to look ahead in.
std::vector<std::size_t> TokenCuts(std::string_view input, std::mt19937_64& random) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = 0; at < input.size();) {
    std::size_t next = at + 64 + random() % 4000;
    for (std::size_t k = at + 1; k < next && k < input.size(); ++k) {
      const char c = input[k];
      if ((c == '=' || c == '"' || c == '\'' || c == '<' || c == '>' || c == ' ') &&
          random() % 8 == 0) {
        next = k + random() % 2;
        break;
      }
    }
    at = next;
    if (at < input.size()) cuts.push_back(at);
  }
  return cuts;
}

// Writes a document that failed to a file, so that it can be read again by hand.
std::string Keep(const std::string& input, const std::string& name) {
  const std::string path = ::testing::TempDir() + name + ".svg";
  std::ofstream(path, std::ios::binary) << input;
  return path;
}

// Reads `input` whole, then through every feeding and through random pieces: all must agree.
// The whole reading is returned.
RoundTrip ExpectSameInPieces(const std::string& input, std::mt19937_64& random,
                             const std::string& name) {
  const RoundTrip whole = ReadAndWriteOnce(input, {});
  std::vector<std::pair<std::string, std::vector<std::size_t>>> feedings;
  for (const Feeding& feeding : AllFeedings())
    feedings.emplace_back(feeding.name, feeding.cuts(input.size()));
  for (int i = 0; i < 2; ++i) feedings.emplace_back("random pieces", RandomCuts(input, random));
  for (int i = 0; i < 2; ++i) feedings.emplace_back("token pieces", TokenCuts(input, random));
  for (auto& [feedingName, cuts] : feedings) {
    const RoundTrip other = ReadAndWriteOnce(input, cuts);
    if (other.output == whole.output && other.error == whole.error) continue;
    std::string at;
    for (const std::size_t cut : cuts) at += " " + std::to_string(cut);
    ADD_FAILURE() << "read " << feedingName << " differs from read whole for " << Keep(input, name)
                  << "\n  whole: " << whole.error << "\n  " << feedingName << ": " << other.error
                  << (other.output != whole.output ? "\n  (and the written text differs)" : "")
                  << "\n  cut at:" << at.substr(0, 2000);
    return whole;
  }
  return whole;
}

// Grammar-made documents, well formed, padded with a comment so that the fast paths engage up
// to the end, and damaged: the writer gives the model's text back, and every way of feeding
// gives what reading whole gives.
TEST(PiecesTest, GrammarDocumentsReadAlikeWholeAndInPieces) {
  const std::uint64_t seed = 20261221;
  GrammarDocuments grammar(seed);
  std::mt19937_64 random(seed);
  static constexpr std::size_t kSizes[] = {60, 300, 1500, 4000, 9000, 20000};
  for (int index = 0; index < 240; ++index) {
    const std::size_t size = kSizes[static_cast<std::size_t>(index) % std::size(kSizes)];
    const GrammarDocuments::Document d = grammar.next(size);
    const std::string name = "grammar-" + std::to_string(seed) + "-" + std::to_string(index);
    const RoundTrip whole = ExpectSameInPieces(d.input, random, name);
    if (whole.error != "" || whole.output != d.output) {
      ADD_FAILURE() << "not read as made: " << Keep(d.input, name) << "\n  " << whole.error;
      EXPECT_EQ(whole.output, d.output);
    }
    const std::string padding = "<!--" + std::string(64 + grammar.pick(64), 'p') + "-->";
    const RoundTrip padded = ExpectSameInPieces(d.input + padding, random, name + "-padded");
    EXPECT_EQ(padded.output, d.output + padding) << name << " padded";

    const std::string damaged = grammar.damage(d.input);
    ExpectSameInPieces(damaged, random, name + "-damaged");
    ExpectSameInPieces(damaged + padding, random, name + "-damaged-padded");
    if (::testing::Test::HasFailure()) break;  // the first failing document is enough
  }
}

}  // namespace
}  // namespace svgfill::testing
