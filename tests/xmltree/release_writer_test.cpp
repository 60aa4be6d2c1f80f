// Writing a document while handing back the memory of the texts already written must give the
// same text as the plain writer, whatever the sizes and order of the texts.
#include <gtest/gtest.h>

#include <string>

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
  std::string plain = xmltree::OutputDocument(*Read(input)->root()).text;
  std::string released = xmltree::OutputAndReleaseDocument(Read(input)).text;
  EXPECT_EQ(released.size(), plain.size());
  EXPECT_TRUE(released == plain);
}

TEST(ReleasingWriter, TextsStoredElsewhereTurnReleasingOff) {
  const std::string input = ManyTexts();
  std::unique_ptr<xmltree::Document> doc = Read(input);
  // A value that does not live in the text store, early in the document.
  xmltree::XmlNode* first = doc->root()->firstChild->nextSibling->firstChild;
  ASSERT_EQ(first->data, "p");
  first->attrs[0].value = doc->keep("changed");
  std::string plain = xmltree::OutputDocument(*doc->root()).text;
  std::string released = xmltree::OutputAndReleaseDocument(std::move(doc)).text;
  EXPECT_TRUE(released == plain);
  EXPECT_NE(plain.find("<p a=\"changed\">"), std::string::npos);
}

}  // namespace
}  // namespace svgfill::testing
