// The tokenizer's own contract: what each token holds, one byte read at a time and none twice,
// and read errors handed on after the character data read before them.
#include <gtest/gtest.h>

#include <string>

#include "svgfill/xmltree/document.h"
#include "tree/document_storage.h"
#include "read/input_buffer.h"
#include "sources.h"
#include "read/tokenizer.h"

namespace svgfill::testing {
namespace {

using xmltree::XmlTokenizer;
using xmltree::XmlTokenKind;

// Runs a tokenizer without the tree builder, so next() does the one builder step that the tests
// depend on. The source comes in by reference and is read during later next() calls, so it must
// outlive the Reader.
struct Reader {
  explicit Reader(SplitSource& source) : input(source), tokenizer(input, xmltree::StorageOf(doc)) {}
  XmlTokenizer::Status next() {
    XmlTokenizer::Status status = tokenizer.readToken();
    // A start tag's attribute list waits for the builder to complete it.
    const xmltree::XmlToken& t = tokenizer.token();
    // Only a start tag with attributes has a list to close. It is closed before next() returns, so
    // a test can go on to the following token straight away.
    if (status == XmlTokenizer::Status::Token && t.kind == XmlTokenKind::StartTag &&
        !t.attributes.empty()) {
      xmltree::StorageOf(doc).texts.close(t.listEnd);
    }
    return status;
  }
  std::string_view name(xmltree::NameId id) const { return xmltree::StorageOf(doc).names.text(id); }
  // Reads the current token, so call it before next() moves on.
  std::string_view text() const { return xmltree::ReadStoredText(tokenizer.token().text).text; }

  // Members are built in declaration order, and the tokenizer's initializer uses both the
  // document's storage and the input buffer. Both must stay above it.
  xmltree::Document doc;
  xmltree::InputBuffer input;
  XmlTokenizer tokenizer;
};

TEST(Tokenizer, CharacterDataComesBeforeTheReadError) {
  SplitSource source("<r>abc", {}, Error(ErrorKind::Read, "read r.svg: input/output error"));
  Reader reader(source);
  ASSERT_EQ(reader.next(), XmlTokenizer::Status::Token);
  EXPECT_EQ(reader.tokenizer.token().kind, XmlTokenKind::StartTag);
  ASSERT_EQ(reader.next(), XmlTokenizer::Status::Token);
  EXPECT_EQ(reader.tokenizer.token().kind, XmlTokenKind::CharacterData);
  EXPECT_EQ(reader.text(), "abc");
  // The failure takes a call of its own: the second call still succeeds with "abc", and only the
  // third reports the error.
  ASSERT_EQ(reader.next(), XmlTokenizer::Status::Failed);
  Error error = reader.tokenizer.takeError();
  EXPECT_EQ(error.kind(), ErrorKind::Read);
  EXPECT_EQ(error.message(), "read r.svg: input/output error");
}

TEST(Tokenizer, ReadErrorInsideMarkupIsNotAnEndOfInput) {
  // Each input stops inside a different construct: an attribute value, a tag name, a comment, a
  // processing instruction, a CDATA section and a reference.
  for (const char* input : {"<r a=\"1", "<r", "<!-- c", "<?p x", "<r><![CDATA[x", "<r>&am"}) {
    SCOPED_TRACE(input);
    SplitSource source(input, {}, Error(ErrorKind::Read, "read x: input/output error"));
    Reader reader(source);
    XmlTokenizer::Status status;
    // The inputs that begin with "<r>" give a complete start tag first, so tokens are skipped
    // until the status changes.
    while ((status = reader.next()) == XmlTokenizer::Status::Token) {
    }
    ASSERT_EQ(status, XmlTokenizer::Status::Failed);
    // The stream's own message must come through, not a syntax error about input that ended too
    // early.
    EXPECT_EQ(reader.tokenizer.takeError().message(), "read x: input/output error");
  }
}

TEST(Tokenizer, EmptyElementTagGivesStartAndEndWithResolvedNames) {
  SplitSource source("<p:a xmlns:p=\"u\" p:k=\"1\" k=\"2\"/>");
  Reader reader(source);
  ASSERT_EQ(reader.next(), XmlTokenizer::Status::Token);
  const xmltree::XmlToken& start = reader.tokenizer.token();
  EXPECT_EQ(start.kind, XmlTokenKind::StartTag);
  // The prefix p is declared in the same tag, after the name that uses it, so names can be
  // resolved only once all attributes are read.
  EXPECT_EQ(reader.name(start.space), "u");
  EXPECT_EQ(reader.name(start.local), "a");
  ASSERT_EQ(start.attributes.size(), 3u);
  EXPECT_EQ(reader.name(start.attributes[0].space), "xmlns");
  EXPECT_EQ(reader.name(start.attributes[0].local), "p");
  EXPECT_EQ(reader.name(start.attributes[0].declared), "u");
  EXPECT_EQ(reader.name(start.attributes[1].space), "u");
  // An attribute without a prefix has no namespace.
  EXPECT_EQ(reader.name(start.attributes[2].space), "");
  ASSERT_EQ(reader.next(), XmlTokenizer::Status::Token);
  const xmltree::XmlToken& end = reader.tokenizer.token();
  EXPECT_EQ(end.kind, XmlTokenKind::EndTag);
  // The end token carries the name as written, prefix included, while the start token's local name
  // is just "a".
  EXPECT_EQ(reader.name(end.name), "p:a");
  EXPECT_EQ(reader.next(), XmlTokenizer::Status::End);
}

// The "<" that ends character data is read with the character data; the start tag after it
// is read without it. Character data read like a CDATA section's opening counts as one.
TEST(Tokenizer, HeldBackByteBelongsToTheTokenThatReadIt) {
  // After the section holding y, the bare "![cdata[z" counts as CDATA even in lower case and keeps
  // its opening as text. "&#33;" also decodes to "!", but a "!" from a reference opens nothing, so
  // "![CDATA[w" stays text.
  const std::string input =
      "<r>text<b/><![CDATA[x]]>t<![CDATA[y]]>![cdata[z<c/>&#33;[CDATA[w<d/></r>";
  SplitSource source(input, EveryNBytes(input.size(), 1));
  Reader reader(source);
  std::vector<std::string> seen;
  while (reader.next() == XmlTokenizer::Status::Token) {
    const xmltree::XmlToken& t = reader.tokenizer.token();
    switch (t.kind) {
      case XmlTokenKind::StartTag:
        seen.push_back(std::string(t.afterCharacterData ? "after text " : "") + "<" +
                       std::string(reader.name(t.name)) + ">");
        break;
      case XmlTokenKind::CharacterData:
        seen.push_back((t.recordedAsCData ? "cdata " : "text ") + std::string(reader.text()));
        break;
      // End tags, including those from <b/>, <c/> and <d/>, are left out of the list.
      default:
        break;
    }
  }
  const std::vector<std::string> expected = {
      "<r>",     "text text",       "after text <b>", "cdata x",        "text t",
      "cdata y", "cdata ![cdata[z", "after text <c>", "text ![CDATA[w", "after text <d>"};
  EXPECT_EQ(seen, expected);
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
