// Writing a document while handing back the memory of the texts already written must give the
// same text as the plain writer, whatever the sizes and order of the texts.
#include <gtest/gtest.h>

#include <string>

#include "tree/document_storage.h"
#include "sources.h"
#include "svgfill/xmltree/document.h"

namespace svgfill::testing {
namespace {

std::unique_ptr<xmltree::Document> Read(const std::string& input) {
  SplitSource source(input);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  EXPECT_FALSE(parsed.err) << parsed.err.message();
  return std::move(parsed.document);
}

// Texts that fill several blocks, texts long enough for blocks of their own between them, and
// nodes before the root that are never written.
std::string ManyTexts() {
  std::string doc = "<!-- dropped -->\n<r>";
  for (int i = 0; i < 3000; ++i) {
    doc += "<p a=\"" + std::string(700, static_cast<char>('a' + i % 26)) + "\">" +
           std::to_string(i) + "</p>";
    if (i % 1000 == 500) doc += "<big>" + std::string(300 * 1024, 'x') + "</big><!-- c -->";
  }
  return doc + "<![CDATA[end]]></r>";
}

TEST(ReleasingWriter, WritesWhatThePlainWriterWrites) {
  const std::string input = ManyTexts();
  std::string plain = xmltree::OutputDocument(Read(input)->root()).text;
  std::string released = xmltree::OutputAndReleaseDocument(Read(input)).text;
  EXPECT_EQ(released.size(), plain.size());
  EXPECT_TRUE(released == plain);
}

// Changed texts live apart from the reader's; releasing goes on past them.
TEST(ReleasingWriter, ChangedTextsAreWrittenAsChanged) {
  const std::string input = ManyTexts();
  std::unique_ptr<xmltree::Document> doc = Read(input);
  xmltree::XmlNode first = doc->root().firstChild().nextSibling().firstChild();
  ASSERT_EQ(first.data(), "p");
  ASSERT_FALSE(doc->setAttribute(first, {"", "a", "changed", ""}));
  ASSERT_FALSE(doc->setData(first.firstChild(), "new text"));
  std::string plain = xmltree::OutputDocument(doc->root()).text;
  std::string released = xmltree::OutputAndReleaseDocument(std::move(doc)).text;
  EXPECT_TRUE(released == plain);
  EXPECT_NE(plain.find("<p a=\"changed\">new text</p>"), std::string::npos);
}

// A late node whose text lives in an early block: releasing the blocks behind the writer would
// free that text before it is written, so the writer must see the order broken and keep them.
TEST(ReleasingWriter, TextOutOfReadingOrderTurnsReleasingOff) {
  const std::string input = ManyTexts();
  std::unique_ptr<xmltree::Document> doc = Read(input);
  xmltree::XmlNode first = doc->root().firstChild().nextSibling().firstChild();
  xmltree::XmlNode last = doc->root().firstChild().nextSibling().lastChild().prevSibling();
  ASSERT_EQ(first.data(), "p");
  ASSERT_EQ(last.data(), "p");
  xmltree::DocumentStorage& storage = xmltree::StorageOf(*doc);
  ASSERT_GT(storage.texts.blockCount(), 2u);
  storage.nodes[last.index()].text = storage.nodes[first.index()].text;
  std::string plain = xmltree::OutputDocument(doc->root()).text;
  std::string released = xmltree::OutputAndReleaseDocument(std::move(doc)).text;
  EXPECT_EQ(released.size(), plain.size());
  EXPECT_TRUE(released == plain);
}

}  // namespace
}  // namespace svgfill::testing
