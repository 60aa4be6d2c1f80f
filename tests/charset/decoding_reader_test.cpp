// The decoding reader: opening it by label, streaming through its 4096-byte buffers (or straight
// into a large enough read) with sequences and escape states carried across blocks, and handing
// on the source's end or error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "charset_test_support.h"

namespace svgfill::xmltree::charset {
namespace {

using testing::Bytes;
using testing::DecodeWhole;
using testing::EncodingNamed;
using testing::Hex;
using testing::Render;

// Hands out `data` in pieces whose sizes cycle through `pieces` (0: a read that gives nothing
// and no end), never more than the caller's buffer takes; then end of input, or `failure`,
// either on a read of its own or, with `withLastBytes`, together with the last bytes. Notes, for
// every read, how much text the test had taken from the reader before it and how large the buffer
// was.
class PieceSource final : public ByteSource {
 public:
  PieceSource(Bytes data, std::vector<std::size_t> pieces, Error failure = {},
              bool withLastBytes = false)
      : data_(std::move(data)),
        pieces_(std::move(pieces)),
        failure_(std::move(failure)),
        withLastBytes_(withLastBytes) {}

  ReadResult read(std::span<unsigned char> buffer) override {
    readsAt.push_back(textTaken);
    bufferSizes.push_back(buffer.size());
    EXPECT_FALSE(ended_) << "read after the end";
    const std::size_t piece = pieces_.empty() ? data_.size() : pieces_[next_++ % pieces_.size()];
    const std::size_t count = std::min({piece, buffer.size(), data_.size() - position_});
    if (count != 0) std::memcpy(buffer.data(), data_.data() + position_, count);
    position_ += count;
    const bool atEnd = position_ == data_.size() && (count == 0 || withLastBytes_);
    if (!atEnd) return ReadResult{count, false, {}};
    ended_ = true;
    if (failure_) return ReadResult{count, false, failure_};
    return ReadResult{count, true, {}};
  }

  std::size_t textTaken = 0;         // kept up to date by ReadAll
  std::vector<std::size_t> readsAt;  // textTaken at each read
  std::vector<std::size_t> bufferSizes;

 private:
  Bytes data_;
  std::vector<std::size_t> pieces_;
  Error failure_;
  bool withLastBytes_;
  std::size_t position_ = 0;
  std::size_t next_ = 0;
  bool ended_ = false;
};

struct ReadOutcome {
  std::string text;
  ReadResult last;  // the read that reported end or error
  std::size_t largestRead = 0;
  std::size_t emptyReads = 0;  // reads with no text and neither end nor error
};

ReadOutcome ReadAll(ByteSource& reader, std::size_t bufferSize, PieceSource* source = nullptr) {
  ReadOutcome outcome;
  std::vector<unsigned char> buffer(bufferSize);
  for (int guard = 0; guard < 1000000; ++guard) {
    ReadResult result = reader.read(buffer);
    outcome.text.append(reinterpret_cast<const char*>(buffer.data()), result.count);
    outcome.largestRead = std::max(outcome.largestRead, result.count);
    if (source != nullptr) source->textTaken = outcome.text.size();
    if (result.end || result.err) {
      outcome.last = std::move(result);
      return outcome;
    }
    if (result.count == 0) ++outcome.emptyReads;
  }
  ADD_FAILURE() << "the reader never ended";
  return outcome;
}

std::unique_ptr<DecodingReader> Open(std::string_view label, ByteSource& source) {
  OpenResult opened = OpenDecodingReader(label, source);
  EXPECT_FALSE(opened.err) << opened.err.message();
  return std::move(opened.reader);
}

TEST(OpenDecodingReader, RefusesALabelThatNamesNoEncoding) {
  struct Row {
    std::string_view label;
    std::string_view message;
  };
  const Row rows[] = {
      {"foo", R"(unsupported charset: "foo")"},
      {"   ", R"(unsupported charset: "   ")"},
      {"utf 8", R"(unsupported charset: "utf 8")"},
      {R"(a"b\c)", R"(unsupported charset: "a\"b\\c")"},
      {"", R"(unsupported charset: "")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    PieceSource source(Hex("41"), {});
    const OpenResult opened = OpenDecodingReader(row.label, source);
    EXPECT_EQ(opened.reader, nullptr);
    EXPECT_EQ(opened.err.kind(), ErrorKind::Charset);
    EXPECT_EQ(opened.err.message(), row.message);
    EXPECT_TRUE(source.readsAt.empty());
  }
}

TEST(OpenDecodingReader, ReadsNothingUntilAsked) {
  PieceSource source(Hex("63 61 66 E9"), {});
  std::unique_ptr<DecodingReader> reader = Open("  Latin1 ", source);
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(source.readsAt.empty());
  const ReadOutcome outcome = ReadAll(*reader, 64);
  EXPECT_EQ(outcome.text, "caf\u00E9");
  EXPECT_TRUE(outcome.last.end);
  EXPECT_EQ(outcome.last.count, 0u);
}

TEST(DecodingReader, TextOfTheDeclaredEncodingComesOutAsUtf8) {
  PieceSource source(Hex("E9 80 81"), {});
  const ReadOutcome outcome = ReadAll(*Open("ISO-8859-1", source), 64);
  EXPECT_EQ(Render(outcome.text), "U+00E9 U+20AC U+FFFD");
  EXPECT_TRUE(outcome.last.end);
}

TEST(DecodingReader, IncompleteSequenceAtTheEndBecomesOneReplacementCharacter) {
  PieceSource source(Hex("41 F0 9F 92"), {1});
  const ReadOutcome outcome = ReadAll(*Open("utf-8", source), 64);
  EXPECT_EQ(Render(outcome.text), "U+0041 U+FFFD");
  EXPECT_TRUE(outcome.last.end);
}

TEST(DecodingReader, ReplacementGivesOneCharacterWithOrWithoutInput) {
  for (std::string_view hex : {"", "3C 72 2F 3E", "41"}) {
    SCOPED_TRACE(hex);
    PieceSource source(Hex(hex), {1});
    const ReadOutcome outcome = ReadAll(*Open("iso-2022-kr", source), 64);
    EXPECT_EQ(Render(outcome.text), "U+FFFD");
    EXPECT_TRUE(outcome.last.end);
  }
}

TEST(DecodingReader, EmptySourceGivesNoTextAndEnd) {
  PieceSource source({}, {});
  const ReadOutcome outcome = ReadAll(*Open("shift_jis", source), 64);
  EXPECT_EQ(outcome.text, "");
  EXPECT_TRUE(outcome.last.end);
}

TEST(DecodingReader, SourceErrorComesUnchangedAfterTheTextBeforeIt) {
  const Error failure(ErrorKind::Read, "read drawing.svg: input/output error");
  for (bool withLastBytes : {false, true}) {
    for (std::size_t piece : {1u, 2u, 100u}) {
      SCOPED_TRACE(std::to_string(piece) + (withLastBytes ? ", error with the last bytes" : ""));
      PieceSource source(Hex("63 61 66 E9"), {piece}, failure, withLastBytes);
      const ReadOutcome outcome = ReadAll(*Open("windows-1252", source), 64);
      EXPECT_EQ(outcome.text, "caf\u00E9");
      EXPECT_FALSE(outcome.last.end);
      EXPECT_EQ(outcome.last.count, 0u);
      EXPECT_EQ(outcome.last.err.kind(), ErrorKind::Read);
      EXPECT_EQ(outcome.last.err.message(), failure.message());
    }
  }
}

TEST(DecodingReader, SourceErrorDropsASequenceItCutOff) {
  const Error failure(ErrorKind::Read, "read drawing.svg: input/output error");
  PieceSource source(Hex("61 62 E2 82"), {1}, failure);
  const ReadOutcome outcome = ReadAll(*Open("utf-8", source), 64);
  EXPECT_EQ(outcome.text, "ab");
  EXPECT_EQ(outcome.last.err.message(), failure.message());
}

TEST(DecodingReader, ReadThatGivesNothingIsHandedOnAndChangesNothing) {
  const Bytes input = Hex("1B 24 42 30 21 30 21 1B 28 42 41 42");
  PieceSource source(input, {0, 1, 0, 0, 2});
  const ReadOutcome outcome = ReadAll(*Open("iso-2022-jp", source), 3);
  EXPECT_EQ(outcome.text, DecodeWhole(EncodingNamed("iso-2022-jp"), input));
  EXPECT_GT(outcome.emptyReads, 0u);
  EXPECT_TRUE(outcome.last.end);
}

TEST(DecodingReader, ReadsTheSourceOnlyWhenTheInputBufferIsUsedUp) {
  // 10000 ASCII bytes in pieces of 4096: each read comes after all text before it is taken.
  PieceSource source(Bytes(10000, 0x61), {4096});
  const ReadOutcome outcome = ReadAll(*Open("windows-1252", source), 100, &source);
  EXPECT_EQ(outcome.text, std::string(10000, 'a'));
  EXPECT_EQ(source.readsAt, (std::vector<std::size_t>{0, 4096, 8192, 10000}));
  EXPECT_EQ(source.bufferSizes, (std::vector<std::size_t>{4096, 4096, 4096, 4096}));
}

TEST(DecodingReader, KeepsAnIncompleteSequenceAtTheFrontOfTheInputBuffer) {
  // 4094 ASCII bytes, then the euro sign E2 82 AC across the end of the first 4096 bytes.
  Bytes input(4094, 0x61);
  for (unsigned char b : Hex("E2 82 AC 62")) input.push_back(b);
  PieceSource source(input, {4096});
  const ReadOutcome outcome = ReadAll(*Open("utf-8", source), 1000, &source);
  EXPECT_EQ(outcome.text, std::string(4094, 'a') + "\u20AC" + "b");
  EXPECT_EQ(source.readsAt, (std::vector<std::size_t>{0, 4094, 4098}));
  // The second read fills the buffer behind the two bytes held over.
  EXPECT_EQ(source.bufferSizes, (std::vector<std::size_t>{4096, 4094, 4096}));
}

TEST(DecodingReader, EndThatComesWithAFullInputBufferStillGivesAllOfIt) {
  // 4096 bytes that decode to 8192 arrive together with the end of input.
  PieceSource source(Bytes(4096, 0xE9), {}, {}, true);
  const ReadOutcome outcome = ReadAll(*Open("windows-1252", source), 1000);
  EXPECT_EQ(outcome.text.size(), 8192u);
  EXPECT_TRUE(outcome.last.end);
}

TEST(DecodingReader, HandsOutAtMostOneOutputBufferAtATime) {
  PieceSource source(Bytes(5000, 0xE9), {});
  const ReadOutcome outcome = ReadAll(*Open("windows-1252", source), 20000);
  EXPECT_EQ(outcome.text.size(), 10000u);
  EXPECT_EQ(outcome.largestRead, 4096u);
}

// Long inputs whose sequences fall across every 4096-byte boundary, for each kind of decoder
// that has sequences or state to carry over.
struct StreamCase {
  const char* name;
  std::string_view encoding;
  std::vector<std::string_view> pieces;  // in hex; the input is a random mixture of them
};

const StreamCase kStreamCases[] = {
    {"utf8", "utf-8", {"41", "C3 A9", "E2 82 AC", "F0 9F 92 A9", "E2 82", "80", "ED A0 80"}},
    {"gb18030", "gb18030", {"41", "81 40", "81 30 81 30", "90 30 81 30", "81 30", "80", "FF"}},
    {"gbk", "gbk", {"41", "81 40", "81 30 81 30", "A1 A1", "81"}},
    {"big5", "big5", {"41", "A4 40", "88 62", "87 45", "81 40", "A4"}},
    {"euc_jp", "euc-jp", {"41", "A4 A2", "8E A6", "8F B0 A1", "8F A1 41", "A4"}},
    {"iso_2022_jp",
     "iso-2022-jp",
     {"41", "1B 24 42", "30 21", "1B 28 42", "1B 28 4A 5C", "1B 28 49 21", "1B", "0A", "30"}},
    {"shift_jis", "shift_jis", {"41", "82 A0", "A1", "F0 40", "81 7F", "FA 40"}},
    {"euc_kr", "euc-kr", {"41", "B0 A1", "81 41", "81 40", "B0"}},
    {"utf16le", "utf-16le", {"41 00", "3D D8 A9 DC", "00 DC", "00 D8", "AC 20", "41"}},
    {"utf16be", "utf-16be", {"00 41", "D8 3D DC A9", "DC 00", "D8 00", "20 AC", "41"}},
    {"windows1252", "windows-1252", {"41", "E9", "80", "81"}},
    {"x_user_defined", "x-user-defined", {"41", "80", "FF"}},
    {"replacement", "replacement", {"41", "80"}},
};

void PrintTo(const StreamCase& c, std::ostream* out) {
  *out << c.name;
}

Bytes StreamInput(const StreamCase& c, std::size_t length) {
  std::mt19937 random(99);
  std::uniform_int_distribution<std::size_t> pick(0, c.pieces.size() - 1);
  Bytes input;
  while (input.size() < length) {
    const Bytes piece = Hex(c.pieces[pick(random)]);
    input.insert(input.end(), piece.begin(), piece.end());
  }
  return input;
}

class StreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, GivesTheWholeTextHoweverTheSourceIsRead) {
  const StreamCase& c = GetParam();
  const Bytes input = StreamInput(c, 3 * 4096 + 1000);
  const std::string whole = DecodeWhole(EncodingNamed(c.encoding), input);
  const std::vector<std::vector<std::size_t>> feedings = {
      {1}, {4095}, {4096}, {4097}, {}, {4095, 0, 1, 4097, 3, 0, 4096, 2},
  };
  for (const std::vector<std::size_t>& pieces : feedings) {
    // 255 and 256: each side of the size from which a read gets its text decoded straight in.
    for (std::size_t bufferSize : {1u, 3u, 255u, 256u, 4096u, 5000u}) {
      for (bool endWithLastBytes : {false, true}) {
        SCOPED_TRACE("source pieces " + (pieces.empty() ? "whole" : std::to_string(pieces[0])) +
                     ", buffer " + std::to_string(bufferSize) +
                     (endWithLastBytes ? ", end with the last bytes" : ""));
        PieceSource source(input, pieces, {}, endWithLastBytes);
        const ReadOutcome outcome = ReadAll(*Open(c.encoding, source), bufferSize);
        ASSERT_EQ(outcome.text, whole);
        EXPECT_TRUE(outcome.last.end);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, StreamTest, ::testing::ValuesIn(kStreamCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace svgfill::xmltree::charset
