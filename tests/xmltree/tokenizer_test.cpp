// The tokenizer's own contract: what each token holds, one byte read at a time and none twice,
// and read errors handed on after the character data read before them.
#include <gtest/gtest.h>

#include <string>

#include "input_buffer.h"
#include "raw_byte_recorder.h"
#include "sources.h"
#include "tokenizer.h"

namespace svgfill::testing {
namespace {

using xmltree::XmlTokenizer;
using xmltree::XmlTokenKind;

struct Reader {
  explicit Reader(SplitSource& source) : input(source), recorder(input), tokenizer(recorder) {}
  XmlTokenizer::Status next() {
    recorder.startRecording();
    XmlTokenizer::Status status = tokenizer.readToken();
    recorder.stopRecording();
    return status;
  }
  std::string recorded() const {
    auto bytes = recorder.recordedBytes();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  xmltree::InputBuffer input;
  xmltree::RawByteRecorder recorder;
  XmlTokenizer tokenizer;
};

TEST(Tokenizer, CharacterDataComesBeforeTheReadError) {
  SplitSource source("<r>abc", {}, Error(ErrorKind::Read, "read r.svg: input/output error"));
  Reader reader(source);
  ASSERT_EQ(reader.next(), XmlTokenizer::Status::Token);
  EXPECT_EQ(reader.tokenizer.token().kind, XmlTokenKind::StartTag);
  ASSERT_EQ(reader.next(), XmlTokenizer::Status::Token);
  EXPECT_EQ(reader.tokenizer.token().kind, XmlTokenKind::CharacterData);
  EXPECT_EQ(reader.tokenizer.token().text, "abc");
  ASSERT_EQ(reader.next(), XmlTokenizer::Status::Failed);
  Error error = reader.tokenizer.takeError();
  EXPECT_EQ(error.kind(), ErrorKind::Read);
  EXPECT_EQ(error.message(), "read r.svg: input/output error");
}

TEST(Tokenizer, ReadErrorInsideMarkupIsNotAnEndOfInput) {
  for (const char* input : {"<r a=\"1", "<r", "<!-- c", "<?p x", "<r><![CDATA[x", "<r>&am"}) {
    SCOPED_TRACE(input);
    SplitSource source(input, {}, Error(ErrorKind::Read, "read x: input/output error"));
    Reader reader(source);
    XmlTokenizer::Status status;
    while ((status = reader.next()) == XmlTokenizer::Status::Token) {
    }
    ASSERT_EQ(status, XmlTokenizer::Status::Failed);
    EXPECT_EQ(reader.tokenizer.takeError().message(), "read x: input/output error");
  }
}

TEST(Tokenizer, EmptyElementTagGivesStartAndEndWithResolvedNames) {
  SplitSource source("<p:a xmlns:p=\"u\" p:k=\"1\" k=\"2\"/>");
  Reader reader(source);
  ASSERT_EQ(reader.next(), XmlTokenizer::Status::Token);
  const xmltree::XmlToken& start = reader.tokenizer.token();
  EXPECT_EQ(start.kind, XmlTokenKind::StartTag);
  EXPECT_EQ(start.name.space, "u");
  EXPECT_EQ(start.name.local, "a");
  ASSERT_EQ(start.attributes.size(), 3u);
  EXPECT_EQ(start.attributes[0].name.space, "xmlns");
  EXPECT_EQ(start.attributes[0].name.local, "p");
  EXPECT_EQ(start.attributes[1].name.space, "u");
  EXPECT_EQ(start.attributes[2].name.space, "");
  ASSERT_EQ(reader.next(), XmlTokenizer::Status::Token);
  const xmltree::XmlToken& end = reader.tokenizer.token();
  EXPECT_EQ(end.kind, XmlTokenKind::EndTag);
  EXPECT_EQ(end.name.space, "u");
  EXPECT_EQ(end.name.local, "a");
  EXPECT_EQ(reader.next(), XmlTokenizer::Status::End);
}

// The "<" that ends character data is read, and recorded, with the character data.
TEST(Tokenizer, HeldBackByteBelongsToTheTokenThatReadIt) {
  SplitSource source("<r>text<b/><![CDATA[x]]>t<![CDATA[y]]></r>", EveryNBytes(44, 1));
  Reader reader(source);
  std::vector<std::string> records;
  while (reader.next() == XmlTokenizer::Status::Token) records.push_back(reader.recorded());
  const std::vector<std::string> expected = {"<r>",           "text<",        "b/>", "",
                                             "<![CDATA[x]]>", "t<",           "![CDATA[y]]>",
                                             "</r>"};
  EXPECT_EQ(records, expected);
}

TEST(Tokenizer, ReadsEachByteOnceInBlocks) {
  std::string input = "<r>" + std::string(10000, 'x') + "</r>";
  SplitSource source(input);
  Reader reader(source);
  while (reader.next() == XmlTokenizer::Status::Token) {
  }
  // 10007 bytes: two full blocks, a partial one, and the read that reports the end.
  EXPECT_EQ(source.reads(), 4u);
}

}  // namespace
}  // namespace svgfill::testing
