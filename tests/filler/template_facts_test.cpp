// The facts a template gives about itself: its labels under any prefix bound to Inkscape's
// namespace, and what each action reaches, as the checks of svgfill-merge read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "svgfill/filler/template.h"
#include "svgfill/xmltree/sinks.h"
#include "svgfill/xmltree/sources.h"

namespace svgfill::testing {
namespace {

using filler::Action;
using filler::ActionKind;
using filler::Template;

// The source lives only as long as this call, and several callers pass a temporary string, so the
// template must hold its own copy of what it writes later. EXPECT_FALSE reports an error without
// stopping, and the pointer can then be null, which is why the callers go through ASSERT_TRUE
// before they use it.
std::unique_ptr<Template> Read(const std::string& svg, const std::vector<Action>& actions) {
  xmltree::MemorySource source(svg);
  filler::TemplateResult read = Template::Read(source, actions);
  EXPECT_FALSE(read.err) << read.err.message();
  return std::move(read.filled);
}

// The prefix ns2 counts by what it is bound to at the element that uses it. It stands for
// Inkscape's namespace on the first text, the group and the text inside that group, so a is found
// twice and b once. The rectangle with x:label is in another namespace, and the last group binds
// ns2 anew, so its a does not raise the count to 3.
TEST(TemplateFacts, LabelsUnderAnyPrefixBoundToInkscape) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:ns2=\"http://www.inkscape.org/namespaces/inkscape\" xmlns:x=\"urn:other\">"
      "<text ns2:label=\"a\">1</text><g ns2:label=\"a\"><text ns2:label=\"b\">2</text></g>"
      "<rect x:label=\"not-inkscape\"/><g xmlns:ns2=\"urn:rebound\"><rect ns2:label=\"a\"/></g>"
      "</svg>";
  auto filled = Read(svg, {{ActionKind::Text, "a", {}, "N"}});
  ASSERT_TRUE(filled);
  // Labels are gathered, so the two elements labelled a share one entry; its element names stand
  // in document order, text before g.
  ASSERT_EQ(filled->labels().size(), 2u);
  EXPECT_EQ(filled->labels()[0].label, "a");
  EXPECT_EQ(filled->labels()[0].elements, 2u);
  EXPECT_EQ(filled->labels()[0].elementNames, (std::vector<std::string>{"text", "g"}));
  EXPECT_EQ(filled->labels()[1].label, "b");
  // Both elements labelled a can take the text, the group through the text element inside it, so
  // the number of places equals the number of elements.
  EXPECT_EQ(filled->facts(0).elements, 2u);
  EXPECT_EQ(filled->placeCount(0), 2u);
}

// Here the namespace does not match, since inkscape is bound to urn:typo, yet the label is found
// and the rename reaches its one element. A lookup by namespace alone would give 0.
TEST(TemplateFacts, ThePrefixInkscapeCarriesLabelsWhereverItIsBound) {
  auto filled = Read("<a xmlns:inkscape=\"urn:typo\"><b inkscape:label=\"x\"/></a>",
                     {{ActionKind::Rename, "x", {}, "c"}});
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->facts(0).elements, 1u);
}

// One action tried on one body. An empty string means that the fact names no element. withoutText,
// withStyle and withId hold element names, while style holds the entire style attribute as the
// template wrote it, spaces included.
struct ReachCase {
  const char* name;
  std::string body;
  Action action;
  std::size_t elements;
  std::string withoutText, withStyle, style, withId;
};

// gtest finds this function through the type's namespace and prints the name beside a failing
// case; without it the struct would be shown as raw bytes.
void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << c.name;
}

class TemplateReach : public ::testing::TestWithParam<ReachCase> {};

// The root binds the prefix inkscape for the body, which therefore needs no declaration of its
// own. The action is alone in its list, so its facts are at index 0.
TEST_P(TemplateReach, FactsOfTheAction) {
  const ReachCase& c = GetParam();
  auto filled = Read(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">" +
          c.body + "</svg>",
      {c.action});
  ASSERT_TRUE(filled);
  const filler::ActionFacts& facts = filled->facts(0);
  EXPECT_EQ(facts.elements, c.elements);
  EXPECT_EQ(facts.elementWithoutText, c.withoutText);
  EXPECT_EQ(facts.elementWithStyle, c.withStyle);
  EXPECT_EQ(facts.overridingStyle, c.style);
  EXPECT_EQ(facts.elementWithIdAsLabel, c.withId);
}

// No name generator is given, so gtest numbers these tests by position, and a case put in the
// middle renumbers those after it. In the style cases the property is matched whatever its case
// and the spaces around it, so "FILL : red" counts for fill, and the shorthand font counts for
// font-size; fill-opacity is not fill, and width is no property here even though the style
// declares it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateReach,
    ::testing::Values(
        ReachCase{"a text in a text",
                  "<text inkscape:label=\"t\"/>",
                  {ActionKind::Text, "t", {}, ""},
                  1,
                  "",
                  "",
                  "",
                  ""},
        ReachCase{"a text in an image",
                  "<image inkscape:label=\"t\"/>",
                  {ActionKind::Text, "t", {}, ""},
                  1,
                  "image",
                  "",
                  "",
                  ""},
        ReachCase{"a group with a tspan deep inside",
                  "<g inkscape:label=\"t\"><g><text><tspan>x</tspan></text></g></g>",
                  {ActionKind::Text, "t", {}, ""},
                  1,
                  "",
                  "",
                  "",
                  ""},
        ReachCase{"the second of two is a rectangle",
                  "<text inkscape:label=\"t\">a</text><g inkscape:label=\"t\"><rect/></g>"
                  "<text>after</text>",
                  {ActionKind::Text, "t", {}, ""},
                  2,
                  "g",
                  "",
                  "",
                  ""},
        ReachCase{"nested targets, the inner one textless",
                  "<g inkscape:label=\"t\"><rect inkscape:label=\"t\"/><text>x</text></g>",
                  {ActionKind::Text, "t", {}, ""},
                  2,
                  "rect",
                  "",
                  "",
                  ""},
        ReachCase{"a style sets the attribute's property",
                  "<rect inkscape:label=\"b\" style=\"stroke:none; FILL : red\"/>",
                  {ActionKind::Attribute, "b", "fill", "x"},
                  1,
                  "",
                  "rect",
                  "stroke:none; FILL : red",
                  ""},
        ReachCase{"the font shorthand sets font-size",
                  "<text inkscape:label=\"b\" style=\"font:12px serif\">x</text>",
                  {ActionKind::Attribute, "b", "font-size", "x"},
                  1,
                  "",
                  "text",
                  "font:12px serif",
                  ""},
        ReachCase{"a style without the property",
                  "<rect inkscape:label=\"b\" style=\"fill-opacity:1\"/>",
                  {ActionKind::Attribute, "b", "fill", "x"},
                  1,
                  "",
                  "",
                  "",
                  ""},
        ReachCase{"an attribute that is no property",
                  "<rect inkscape:label=\"b\" style=\"width:3\"/>",
                  {ActionKind::Attribute, "b", "width", "x"},
                  1,
                  "",
                  "",
                  "",
                  ""},
        ReachCase{"an id where a label was meant",
                  "<rect id=\"b\"/>",
                  {ActionKind::Attribute, "b", "fill", "x"},
                  0,
                  "",
                  "",
                  "",
                  "rect"},
        ReachCase{"an id on a labelled element is no hint",
                  "<rect id=\"b\" inkscape:label=\"c\"/>",
                  {ActionKind::Attribute, "b", "fill", "x"},
                  0,
                  "",
                  "",
                  "",
                  ""}));

// A true Error means refused: the control character is not XML text, and svg:rect has a colon,
// which a rename does not take. The document written afterwards still holds the text given to
// Read, so neither the refused value nor the accepted "fine" was stored.
TEST(TemplateFacts, CheckTestsAValueWithoutSettingIt) {
  auto filled = Read(
      "<a xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">"
      "<b inkscape:label=\"x\">old</b></a>",
      {{ActionKind::Text, "x", {}, "kept"}, {ActionKind::Rename, "x", {}, "b"}});
  ASSERT_TRUE(filled);
  EXPECT_TRUE(filled->check(0, "a\x01"));
  EXPECT_FALSE(filled->check(0, "fine"));
  EXPECT_TRUE(filled->check(1, "svg:rect"));
  std::string out;
  xmltree::StringSink sink(out);
  ASSERT_TRUE(filled->write(sink));
  EXPECT_NE(out.find(">kept<"), std::string::npos) << out;
}

}  // namespace
}  // namespace svgfill::testing
