// The Document's edits, on every kind of node, each made twice (the second reuses the first's
// memory): what the tree then holds, through its handles and as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/sources.h"
#include "svgfill/xmltree/walk.h"

namespace svgfill::xmltree {
namespace {

std::unique_ptr<Document> Read(std::string_view text) {
  MemorySource source(text);
  ParseResult parsed = ParseDocument(source);
  EXPECT_FALSE(parsed.err) << parsed.err.message();
  return std::move(parsed.document);
}

std::string Written(Document& doc) {
  return OutputDocument(doc.root()).text;
}

// The first node of `kind` in document order.
XmlNode First(Document& doc, NodeKind kind) {
  DocumentWalk walk(doc.root());
  while (walk.next()) {
    if (!walk.closing() && walk.node().kind() == kind) return walk.node();
  }
  return {};
}

const char* const kAllKinds =
    "<?xml version=\"1.0\"?><!DOCTYPE r><r a=\"1\"><!--c--><![CDATA[d]]>t<?p x=\"y\"?></r>";

TEST(DocumentEditsTest, SetDataOnEveryKindTwice) {
  struct Case {
    NodeKind kind;
    const char* written;  // after setting "one" then "two"
  };
  const Case cases[] = {
      {NodeKind::Element,
       "<?xml version=\"1.0\"?><!DOCTYPE r><two a=\"1\"><!--c--><![CDATA[d]]>t<?p x=\"y\"?></two>"},
      {NodeKind::Declaration,
       "<?two version=\"1.0\"?><!DOCTYPE r><r a=\"1\"><!--c--><![CDATA[d]]>t<?p x=\"y\"?></r>"},
      {NodeKind::Directive,
       "<?xml version=\"1.0\"?><!two><r a=\"1\"><!--c--><![CDATA[d]]>t<?p x=\"y\"?></r>"},
      {NodeKind::Comment,
       "<?xml version=\"1.0\"?><!DOCTYPE r><r a=\"1\"><!--two--><![CDATA[d]]>t<?p x=\"y\"?></r>"},
      {NodeKind::CData,
       "<?xml version=\"1.0\"?><!DOCTYPE r><r a=\"1\"><!--c--><![CDATA[two]]>t<?p x=\"y\"?></r>"},
      {NodeKind::Text,
       "<?xml version=\"1.0\"?><!DOCTYPE r><r a=\"1\"><!--c--><![CDATA[d]]>two<?p x=\"y\"?></r>"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Document> doc = Read(kAllKinds);
    XmlNode node = First(*doc, c.kind);
    ASSERT_TRUE(node) << static_cast<int>(c.kind);
    ASSERT_FALSE(doc->setData(node, "one"));
    EXPECT_EQ(node.data(), "one");
    ASSERT_FALSE(doc->setData(node, "two"));
    EXPECT_EQ(node.data(), "two");
    EXPECT_EQ(Written(*doc), c.written) << static_cast<int>(c.kind);
  }
  // The document node has no data: setting it changes nothing.
  std::unique_ptr<Document> doc = Read(kAllKinds);
  ASSERT_FALSE(doc->setData(doc->root(), "x"));
  EXPECT_EQ(Written(*doc), std::string(kAllKinds));
}

TEST(DocumentEditsTest, AttributesSetAndAddedTwice) {
  std::unique_ptr<Document> doc = Read("<r xmlns:p=\"u\" a=\"1\" p:b=\"2\" a=\"3\"/>");
  XmlNode r = First(*doc, NodeKind::Element);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_FALSE(doc->setAttribute(r, {"", "a", "x", ""}));     // the first of two
    ASSERT_FALSE(doc->setAttribute(r, {"p", "b", "y&", "u"}));  // by recorded prefix
    ASSERT_FALSE(doc->setAttribute(r, {"", "c", "new", ""}));   // added once, then set
    ASSERT_FALSE(doc->setAttributeValue(r, 4, "z"));            // the one just added
    EXPECT_EQ(
        Written(*doc),
        "<?xml version=\"1.0\"?><r xmlns:p=\"u\" a=\"x\" p:b=\"y&amp;\" a=\"3\" c=\"z\"></r>");
  }
  const std::vector<XmlAttr> more = {{"", "d", "1", ""}, {"", "e", "2", ""}};
  ASSERT_FALSE(doc->appendAttributes(r, more));
  ASSERT_EQ(r.attrs().size(), 7u);
  EXPECT_EQ(r.attrs()[6].local, "e");
  EXPECT_EQ(r.attrs()[6].value, "2");
  // A declaration's pseudo-attributes are a list like any other.
  XmlNode decl = First(*doc, NodeKind::Declaration);
  ASSERT_FALSE(doc->setAttribute(decl, {"", "version", "1.0", ""}));
  ASSERT_FALSE(doc->setAttribute(decl, {"", "standalone", "yes", ""}));
  EXPECT_EQ(Written(*doc).substr(0, 38), "<?xml version=\"1.0\" standalone=\"yes\"?>");
}

// Appended nodes go at the end of the list: to an element without children, and again and again
// after the last one appended, so the list's end is found each time.
TEST(DocumentEditsTest, AppendedNodesGoToTheEndEveryTime) {
  for (const char* input : {"<r/>", "<r>a<b/></r>"}) {
    std::unique_ptr<Document> doc = Read(input);
    XmlNode r = First(*doc, NodeKind::Element);
    const std::uint32_t before = doc->nodeCount();
    const NodeKind kinds[] = {NodeKind::Text, NodeKind::CData, NodeKind::Comment,
                              NodeKind::Directive};
    std::string tail;
    int n = 0;
    for (const NodeKind kind : kinds) {
      for (int twice = 0; twice < 2; ++twice) {
        const std::string data = "n" + std::to_string(n++);
        XmlNode added = doc->appendChild(r, kind, data);
        ASSERT_TRUE(added);
        EXPECT_EQ(added.kind(), kind);
        EXPECT_EQ(added.data(), data);
        EXPECT_EQ(added.parent(), r);
        EXPECT_EQ(r.lastChild(), added);
        EXPECT_FALSE(added.nextSibling());
        EXPECT_EQ(added.level(), r.level() + 1);
        switch (kind) {
          case NodeKind::Text:
            tail += data;
            break;
          case NodeKind::CData:
            tail += "<![CDATA[" + data + "]]>";
            break;
          case NodeKind::Comment:
            tail += "<!--" + data + "-->";
            break;
          default:
            tail += "<!" + data + ">";
        }
      }
    }
    EXPECT_EQ(doc->nodeCount(), before + 8);
    // Forward and back, the list holds every node once, in order.
    std::vector<XmlNode> forward;
    for (XmlNode c = r.firstChild(); c; c = c.nextSibling()) forward.push_back(c);
    std::vector<XmlNode> backward;
    for (XmlNode c = r.lastChild(); c; c = c.prevSibling()) backward.insert(backward.begin(), c);
    EXPECT_EQ(forward, backward);
    const std::string children = std::string(input) == "<r/>" ? "" : "a<b></b>";
    EXPECT_EQ(Written(*doc), "<?xml version=\"1.0\"?><r>" + children + tail + "</r>") << input;
  }
}

TEST(DocumentEditsTest, MakeTextTurnsOnlyCDataIntoText) {
  std::unique_ptr<Document> doc = Read("<r><![CDATA[a<b]]><!--c--></r>");
  XmlNode cdata = First(*doc, NodeKind::CData);
  XmlNode comment = First(*doc, NodeKind::Comment);
  doc->makeText(cdata);
  doc->makeText(cdata);
  doc->makeText(comment);
  EXPECT_EQ(cdata.kind(), NodeKind::Text);
  EXPECT_EQ(comment.kind(), NodeKind::Comment);
  EXPECT_EQ(Written(*doc), "<?xml version=\"1.0\"?><r>a&lt;b<!--c--></r>");
}

}  // namespace
}  // namespace svgfill::xmltree
