// Filling: which elements a label selects, and what the filled document looks like.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "read_write.h"
#include "sources.h"
#include "svgfill/filler/fill.h"
#include "svgfill/xmltree/document.h"

namespace svgfill::testing {
namespace {

using filler::Fill;
using filler::FillTable;

// The root's start tag, left open so that a test can add a body and the closing tag. It is spelled
// as the writer spells it, so the same string serves in both the input and the expected text.
const std::string kHead =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" "
    "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">";
// The inputs carry no declaration, yet the filled text starts with one, so each expected document
// puts this in front.
const std::string kDecl = "<?xml version=\"1.0\"?>";

// Uses the form of Fill that returns the text and the error together, so that a test can check
// both after a failure.
filler::FillResult FillText(const std::string& svg, const FillTable& data) {
  SplitSource source(svg);
  return Fill(source, data);
}

struct Case {
  const char* name;
  std::string body;  // inside the svg root
  FillTable data;
  // Compared byte for byte, so it must follow the writer's spelling: <g/> comes back as <g></g>,
  // and &quot; in an attribute as &#34;.
  std::string filledBody;
};

// Test names in listings show the case name rather than the bytes of the case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class FillTest : public ::testing::TestWithParam<Case> {};

// Body and filled body are wrapped in the same root, so a change to the root or to an element that
// no key selects fails the comparison too.
TEST_P(FillTest, FillsExactlyTheLabelledElements) {
  const Case& c = GetParam();
  filler::FillResult result = FillText(kHead + c.body + "</svg>", c.data);
  EXPECT_FALSE(result.err) << result.err.message();
  EXPECT_EQ(result.filledSvg, kDecl + kHead + c.filledBody + "</svg>");
}

// Keys are matched against the label's decoded value: R&amp;D in the markup meets the key R&D. An
// empty key selects an empty label but not an element without one. A fill changes the element's
// local name and leaves the label itself, so with a to b and b to c, the element labelled a ends
// as b.
const Case kCases[] = {
    {"empty table", "<g inkscape:label=\"foo\"/>", {}, "<g inkscape:label=\"foo\"></g>"},
    {"label nobody carries",
     "<g inkscape:label=\"x\"/>",
     {{"foo", "bar"}},
     "<g inkscape:label=\"x\"></g>"},
    {"several depths",
     "<text inkscape:label=\"foo\">a<tspan inkscape:label=\"foo\">b</tspan></text>",
     {{"foo", "bar"}},
     "<bar inkscape:label=\"foo\">a<bar inkscape:label=\"foo\">b</bar></bar>"},
    {"case and white space differ",
     "<g inkscape:label=\"Foo\"/><g inkscape:label=\" foo\"/>",
     {{"foo", "bar"}},
     "<g inkscape:label=\"Foo\"></g><g inkscape:label=\" foo\"></g>"},
    {"key with quotes and brackets",
     "<g inkscape:label=\"a'b&quot;[c]=d\"/>",
     {{"a'b\"[c]=d", "bar"}},
     "<bar inkscape:label=\"a&#39;b&#34;[c]=d\"></bar>"},
    {"empty key",
     "<g inkscape:label=\"\"/><g/>",
     {{"", "e"}},
     "<e inkscape:label=\"\"></e><g></g>"},
    {"key written with a reference",
     "<g inkscape:label=\"R&amp;D\"/>",
     {{"R&D", "rd"}},
     "<rd inkscape:label=\"R&amp;D\"></rd>"},
    {"label without prefix or with another local name",
     "<g label=\"foo\"/><g inkscape:Label=\"foo\"/><g sodipodi:label=\"foo\"/>",
     {{"foo", "bar"}},
     "<g label=\"foo\"></g><g inkscape:Label=\"foo\"></g><g sodipodi:label=\"foo\"></g>"},
    {"processing instruction with the label",
     "<?pi inkscape:label=\"foo\"?>",
     {{"foo", "bar"}},
     "<?pi inkscape:label=\"foo\"?>"},
    {"entries never chain",
     "<g inkscape:label=\"a\"/><g inkscape:label=\"b\"/>",
     {{"a", "b"}, {"b", "c"}},
     "<b inkscape:label=\"a\"></b><c inkscape:label=\"b\"></c>"},
    {"filled element keeps prefix, attributes and children",
     "<svg:g xmlns:svg=\"http://www.w3.org/2000/svg\" inkscape:label=\"foo\" id=\"k\">z<a/></svg:g>",
     {{"foo", "bar"}},
     "<svg:bar xmlns:svg=\"http://www.w3.org/2000/svg\" inkscape:label=\"foo\" "
     "id=\"k\">z<a></a></svg:bar>"},
};
INSTANTIATE_TEST_SUITE_P(Labels, FillTest, ::testing::ValuesIn(kCases), CaseNamer{});

// The prefix is bound to "I" here rather than to Inkscape's namespace name, and the label still
// selects.
TEST(Fill, OutermostElementIsACandidate) {
  filler::FillResult result =
      FillText("<svg xmlns:inkscape=\"I\" inkscape:label=\"foo\"/>", {{"foo", "bar"}});
  EXPECT_EQ(result.filledSvg, kDecl + "<bar xmlns:inkscape=\"I\" inkscape:label=\"foo\"></bar>");
}

// The reader accepts the repeated attribute. Which of the two values wins is left open; only the
// choice of a single one is checked.
TEST(Fill, ElementWithTwoLabelsGetsOneOfTheValues) {
  filler::FillResult result =
      FillText("<svg xmlns:inkscape=\"I\"><g inkscape:label=\"a\" inkscape:label=\"b\"/></svg>",
               {{"a", "x"}, {"b", "y"}});
  EXPECT_FALSE(result.err);
  bool x = result.filledSvg.find("<x ") != std::string::npos;
  bool y = result.filledSvg.find("<y ") != std::string::npos;
  // Fails when neither value was used as well as when both appear.
  EXPECT_TRUE(x != y) << result.filledSvg;
}

// The start tag is read before the input ends, but no part of it may show up in the result.
TEST(Fill, UnreadableDocumentGivesEmptyTextAndTheReadersError) {
  filler::FillResult result = FillText("<svg>", {{"foo", "bar"}});
  EXPECT_EQ(result.filledSvg, "");
  EXPECT_EQ(result.err.message(), "XML syntax error on line 1: unexpected EOF");
}

// The input also stops before </svg>, so a syntax error would be possible as well; the source's
// own error must be the one reported.
TEST(Fill, ReadErrorReachesTheCallerUnchanged) {
  SplitSource source("<svg><g/>", {}, Error(ErrorKind::Read, "read x.svg: input/output error"));
  filler::FillResult result = Fill(source, {{"foo", "bar"}});
  EXPECT_EQ(result.err.kind(), ErrorKind::Read);
  EXPECT_EQ(result.err.message(), "read x.svg: input/output error");
  EXPECT_EQ(result.filledSvg, "");
}

TEST(Fill, ValueThatIsNoNameWithoutColonIsRefusedBeforeReading) {
  // A colon would stand as a second prefix: <s:x:y>, which no reader takes.
  for (const char* value : {"", "a b", "<x>", "a&b", "1a", "q\"", "\xE9", "x:y", ":a", "a:"}) {
    SCOPED_TRACE(value);
    // A fresh source for each value, so that the count of reads below belongs to that value alone.
    SplitSource source("<svg/>");
    filler::FillResult result = Fill(source, {{"foo", value}});
    EXPECT_EQ(result.err.kind(), ErrorKind::InvalidArgument);
    EXPECT_EQ(result.filledSvg, "");
    // No reads shows that the table is checked before the source is touched.
    EXPECT_EQ(source.reads(), 0u);
  }
}

// Quotes, line feeds and unprintable bytes are escaped in both label and value, which keeps the
// message on one line.
TEST(Fill, RefusedValueAndItsLabelAreQuotedAsTheReaderQuotes) {
  SplitSource source("<svg/>");
  filler::FillResult result = Fill(source, {{"a\"b\n", "x:\xff\x01"}});
  EXPECT_EQ(result.err.message(),
            "filler: the value for label \"a\\\"b\\n\" is not a valid XML name: "
            "\"x:\\xff\\x01\"");
}

// <g> carries the label twice but counts once, and the search goes on into a selected element: <a>
// inside <g> comes before <b>.
TEST(SelectByLabel, ListsEachElementOnceInDocumentOrder) {
  SplitSource source(
      "<svg xmlns:inkscape=\"I\"><g inkscape:label=\"k\" inkscape:label=\"k\"><a "
      "inkscape:label=\"k\"/></g><b inkscape:label=\"k\"/></svg>");
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  ASSERT_FALSE(parsed.err);
  filler::SelectResult selected = filler::SelectByLabel(parsed.document->root(), "k");
  // Stops the test on a wrong count, since the lines below index the list.
  ASSERT_EQ(selected.nodes.size(), 3u);
  EXPECT_EQ(selected.nodes[0].data(), "g");
  EXPECT_EQ(selected.nodes[1].data(), "a");
  EXPECT_EQ(selected.nodes[2].data(), "b");
}

// The prefix inkscape bound to other namespace names on the way gives the label as many
// qualified names, every one of which selects; a label whose namespace has another recorded
// prefix, or with another value, does not.
TEST(SelectByLabel, FindsTheLabelInEveryNamespaceOfItsPrefix) {
  // <a> and <i> are spelled alike and both labels are in A, yet only <a> is selected: the recorded
  // prefix that counts is the one in force when the element is read, and <g> changes it in
  // between. <b> is found through its label in B, <f> through C, which <c> bound earlier with
  // another value.
  SplitSource source(
      "<svg xmlns:inkscape=\"A\" xmlns:s=\"S\">"
      "<a inkscape:label=\"k\"/>"
      "<b xmlns:inkscape=\"B\" s:label=\"k\" inkscape:label=\"k\"/>"
      "<c xmlns:inkscape=\"C\" inkscape:label=\"other\"/>"
      "<d xmlns:inkscape=\"S\" inkscape:label=\"k\"/>"
      "<e xmlns:inkscape=\"C\"><f inkscape:label=\"k\"/></e>"
      "<g xmlns:t=\"A\" inkscape:label=\"k\"/>"
      "<h s:label=\"k\"/>"
      "<i inkscape:label=\"k\"/></svg>");
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  ASSERT_FALSE(parsed.err);
  filler::SelectResult selected = filler::SelectByLabel(parsed.document->root(), "k");
  std::string names;
  // Each name is followed by a space, hence the one at the end of the expected string; a single
  // comparison then checks both the selection and its order.
  for (xmltree::XmlNode node : selected.nodes) names += std::string(node.data()) + " ";
  // The labels of <g> and <i> are in A, whose recorded prefix is t from <g> on: they are t:label.
  // <h>'s s:label is in S, whose recorded prefix is inkscape from <d> on.
  EXPECT_EQ(names, "a b d f h ");
}

}  // namespace
}  // namespace svgfill::testing
