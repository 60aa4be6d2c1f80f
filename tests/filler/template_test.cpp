// A template read once and filled many times: where each action writes, what the documents
// look like, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "read_write.h"
#include "sources.h"
#include "svgfill/filler/fill.h"
#include "svgfill/filler/template.h"
#include "svgfill/xmltree/sinks.h"

namespace svgfill::testing {
namespace {

using filler::Action;
using filler::ActionKind;
using filler::Template;

// The root is left open: a test adds its body and the closing tag. The four declarations cover the
// prefixes that the bodies and added attributes use without declaring them; a prefix bound nowhere
// on the way up makes Read refuse the attribute.
const std::string kHead =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" "
    "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
    "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
// The templates here carry no declaration, yet the written documents start with this one, directly
// followed by the root with no line break between them.
const std::string kDecl = "<?xml version=\"1.0\"?>";

// These helpers fill the fields in the order kind, label, name, value. A rename, a text and a
// visibility have no name, so that field stays empty.
Action Rename(std::string label, std::string value) {
  return {ActionKind::Rename, std::move(label), {}, std::move(value)};
}
Action Text(std::string label, std::string value) {
  return {ActionKind::Text, std::move(label), {}, std::move(value)};
}
Action Attr(std::string label, std::string name, std::string value) {
  return {ActionKind::Attribute, std::move(label), std::move(name), std::move(value)};
}
// The property goes into the same field that holds the name of an attribute; the kind tells the
// two apart.
Action Style(std::string label, std::string property, std::string value) {
  return {ActionKind::StyleProperty, std::move(label), std::move(property), std::move(value)};
}
Action Visible(std::string label, std::string value) {
  return {ActionKind::Visibility, std::move(label), {}, std::move(value)};
}

// The source is gone when this returns, and callers often pass a string built on the spot, so a
// result that is written later cannot lean on either. Read's error is handed back unchecked,
// because some tests expect one.
filler::TemplateResult ReadTemplate(const std::string& svg, const std::vector<Action>& actions) {
  SplitSource source(svg);
  return Template::Read(source, actions);
}

// A refused write is recorded as a failure but does not stop the test; the caller then compares
// whatever text had reached the string. The template is taken by non-const reference and can be
// written again afterwards.
std::string Written(Template& t) {
  std::string text;
  xmltree::StringSink sink(text);
  EXPECT_TRUE(t.write(sink));
  return text;
}

// One template body, the actions on it and the body expected after them. Neither body includes the
// root, which the test puts around both in the same way.
struct Case {
  const char* name;
  std::string body;  // inside the svg root
  std::vector<Action> actions;
  std::string filledBody;
};

// gtest calls this to describe a failing case, which keeps the long bodies and the action list out
// of its report.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class TemplateTest : public ::testing::TestWithParam<Case> {};

// An action on xml:space makes the template write every document from its tree rather than
// from its text cut at the places; a label nobody carries changes nothing else.
std::vector<Action> FromTheTree(std::vector<Action> actions) {
  // The extra action goes last so that the indices of the others stay as they were: a caller can
  // set value i in a plain template and in this one alike.
  actions.push_back(Attr("no element has this label", "xml:space", "preserve"));
  return actions;
}

// Each case runs twice with one expected text, first with its own actions and then with the extra
// one that switches to writing from the tree, so the two ways of writing are held to the same
// result. The trace line tells which of them failed. The closing check needs no template: the
// expected text itself must come through reading and writing unchanged, which also catches an
// expectation in a form the writer would not produce.
TEST_P(TemplateTest, WritesTheValuesInTheirPlaces) {
  const Case& c = GetParam();
  std::string expected = kDecl + kHead + c.filledBody + "</svg>";
  for (bool fromTree : {false, true}) {
    SCOPED_TRACE(fromTree ? "from the tree" : "from the cut text");
    // The template is read anew for each way of writing, as the choice between them follows from
    // the actions given to Read.
    filler::TemplateResult read =
        ReadTemplate(kHead + c.body + "</svg>", fromTree ? FromTheTree(c.actions) : c.actions);
    ASSERT_FALSE(read.err) << read.err.message();
    EXPECT_EQ(Written(*read.filled), expected);
    // Writing changes nothing: a second document is the same.
    EXPECT_EQ(Written(*read.filled), expected);
  }
  // Whatever is written reads back as written.
  EXPECT_EQ(ReadAndWrite(expected).output, expected);
}

// The line cases, worked out: font size 10 times line height 1.5 is 15, so y runs 9, 24, 39, 54
// for four lines split at LF, CR LF and CR. With neither set the step is 20, as from 4 to 24. 12pt
// is 16px, so 200% adds 32 to y 1; 7mm adds 26.456693; 2em is 32px and steps 40, a factor of 1.25.
// A missing x or y counts as 0. Copies take the first line's id with -2, -3 and so on; where l1-2
// is taken, they become l1-1-2, l1-1-3 and l1-1-4.
const Case kCases[] = {
    {"text into the tspan that Inkscape puts in a text",
     "<text inkscape:label=\"name\" x=\"1\"><tspan id=\"s\" x=\"1\">Old</tspan></text>",
     {Text("name", "Ada Lovelace")},
     "<text inkscape:label=\"name\" x=\"1\"><tspan id=\"s\" x=\"1\">Ada Lovelace</tspan></text>"},
    {"other text nodes become empty, child elements stay",
     "<text inkscape:label=\"t\">a<tspan style=\"b\">b</tspan>c<!--d--></text>",
     {Text("t", "N")},
     "<text inkscape:label=\"t\">N<tspan style=\"b\"></tspan><!--d--></text>"},
    {"an element without text gets a text node last",
     "<g inkscape:label=\"t\"><rect/></g><rect inkscape:label=\"t\"/>",
     {Text("t", "N")},
     "<g inkscape:label=\"t\"><rect></rect>N</g><rect inkscape:label=\"t\">N</rect>"},
    {"white space between elements is never the text, and becomes empty",
     "<text inkscape:label=\"t\">\n <tspan>x</tspan>\n</text><text inkscape:label=\"u\"> </text>",
     {Text("t", "N"), Text("u", "U")},
     "<text inkscape:label=\"t\"><tspan>N</tspan></text><text inkscape:label=\"u\">U</text>"},
    {"a CDATA section is text and is escaped from then on",
     "<text inkscape:label=\"t\"><![CDATA[x]]><![CDATA[y]]></text>",
     {Text("t", "a]]>b")},
     "<text inkscape:label=\"t\">a]]&gt;b</text>"},
    {"the five characters are escaped",
     "<text inkscape:label=\"t\">x</text><g inkscape:label=\"a\"/>",
     {Text("t", "<&>\"'"), Attr("a", "title", "<&>\"'")},
     "<text inkscape:label=\"t\">&lt;&amp;&gt;&#34;&#39;</text>"
     "<g inkscape:label=\"a\" title=\"&lt;&amp;&gt;&#34;&#39;\"></g>"},
    {"a group's text is its first text element: texts beside it stay, the later action wins",
     "<g inkscape:label=\"card\">x<text inkscape:label=\"name\">y</text>z</g>",
     {Text("name", "N"), Text("card", "C")},
     "<g inkscape:label=\"card\">x<text inkscape:label=\"name\">C</text>z</g>"},
    {"a group's first text element in document order, however deep",
     "<g inkscape:label=\"card\">\n <rect/>\n <g><text><tspan>a</tspan></text></g>"
     "<text><tspan>b</tspan></text></g>",
     {Text("card", "C")},
     "<g inkscape:label=\"card\">\n <rect></rect>\n <g><text><tspan>C</tspan></text></g>"
     "<text><tspan>b</tspan></text></g>"},
    {"an empty text element in a group gets its text",
     "<g inkscape:label=\"card\"><text inkscape:label=\"name\"/></g>",
     {Text("card", "C"), Text("name", "N")},
     "<g inkscape:label=\"card\"><text inkscape:label=\"name\">N</text></g>"},
    {"without a text element, the first text node: one label nested in itself",
     "<g inkscape:label=\"t\">a<g inkscape:label=\"t\">b</g>c</g><g inkscape:label=\"d\">"
     "<title>T</title><desc>D</desc></g>",
     {Text("t", "N"), Text("d", "E")},
     "<g inkscape:label=\"t\">N<g inkscape:label=\"t\">N</g>c</g><g inkscape:label=\"d\">"
     "<title>E</title><desc>D</desc></g>"},
    {"Inkscape's lines: the first takes the value, the others are left out",
     "<text inkscape:label=\"t\" x=\"5\" y=\"9\"><tspan sodipodi:role=\"line\" id=\"l1\" "
     "x=\"5\" y=\"9\">one</tspan><tspan sodipodi:role=\"line\" id=\"l2\" x=\"5\" "
     "y=\"29\">two</tspan></text>",
     {Text("t", "N")},
     "<text inkscape:label=\"t\" x=\"5\" y=\"9\"><tspan sodipodi:role=\"line\" id=\"l1\" "
     "x=\"5\" y=\"9\">N</tspan></text>"},
    {"a value's lines: copies of the first line, y stepped by font size times line height",
     "<text inkscape:label=\"t\" style=\"font-size:10px;line-height:1.5\" x=\"5\" y=\"9\">"
     "<tspan sodipodi:role=\"line\" id=\"l1\" x=\"5\" y=\"9\" style=\"fill:red\">one</tspan>"
     "<tspan sodipodi:role=\"line\" id=\"l2\">two</tspan></text><g id=\"l1-2\"/>",
     {Text("t", "A & B\nC\r\nD\rE")},
     "<text inkscape:label=\"t\" style=\"font-size:10px;line-height:1.5\" x=\"5\" y=\"9\">"
     "<tspan sodipodi:role=\"line\" id=\"l1\" x=\"5\" y=\"9\" style=\"fill:red\">A &amp; B</tspan>"
     "<tspan sodipodi:role=\"line\" id=\"l1-1-2\" x=\"5\" y=\"24\" style=\"fill:red\">C</tspan>"
     "<tspan sodipodi:role=\"line\" id=\"l1-1-3\" x=\"5\" y=\"39\" style=\"fill:red\">D</tspan>"
     "<tspan sodipodi:role=\"line\" id=\"l1-1-4\" x=\"5\" y=\"54\" style=\"fill:red\">E</tspan>"
     "</text><g id=\"l1-2\"></g>"},
    {"line heights: a percentage, a length, none; font sizes in pt and em",
     "<g style=\"font-size:12pt\"><text inkscape:label=\"a\" style=\"line-height:200%\" "
     "y=\"1\">a</text><text inkscape:label=\"b\" style=\"line-height:7mm\" y=\"1\">b</text>"
     "<text inkscape:label=\"c\" style=\"font-size:2em\">c</text></g>",
     {Text("a", "1\n2"), Text("b", "1\n2"), Text("c", "1\n2")},
     "<g style=\"font-size:12pt\"><text inkscape:label=\"a\" style=\"line-height:200%\" "
     "y=\"1\">1<tspan x=\"0\" y=\"33\">2</tspan></text><text inkscape:label=\"b\" "
     "style=\"line-height:7mm\" y=\"1\">1<tspan x=\"0\" y=\"27.456693\">2</tspan></text>"
     "<text inkscape:label=\"c\" style=\"font-size:2em\">1<tspan x=\"0\" y=\"40\">2</tspan>"
     "</text></g>"},
    {"a plain tspan's copies keep the other tspans, emptied",
     "<text inkscape:label=\"t\" x=\"3\" y=\"4\"><tspan id=\"a\">x</tspan><tspan>y</tspan></text>",
     {Text("t", "1\n2")},
     "<text inkscape:label=\"t\" x=\"3\" y=\"4\"><tspan id=\"a\">1</tspan><tspan></tspan>"
     "<tspan id=\"a-2\" x=\"3\" y=\"24\">2</tspan></text>"},
    {"a flowRoot gets a flowPara a line",
     "<flowRoot inkscape:label=\"f\"><flowRegion><rect/></flowRegion><flowPara id=\"p\">x"
     "</flowPara><flowPara>y</flowPara></flowRoot>",
     {Text("f", "1\n2")},
     "<flowRoot inkscape:label=\"f\"><flowRegion><rect></rect></flowRegion><flowPara id=\"p\">1"
     "</flowPara><flowPara id=\"p-2\">2</flowPara></flowRoot>"},
    {"an empty first line gets its text",
     "<text inkscape:label=\"t\"><tspan sodipodi:role=\"line\" y=\"2\"/></text>",
     {Text("t", "a\nb")},
     "<text inkscape:label=\"t\"><tspan sodipodi:role=\"line\" y=\"2\">a</tspan>"
     "<tspan sodipodi:role=\"line\" y=\"22\" x=\"0\">b</tspan></text>"},
    {"a style declaration is set where it stands, or added at the end",
     "<rect inkscape:label=\"r\" style=\"fill:#000 ; stroke:none\"/>"
     "<rect inkscape:label=\"s\" style=\"opacity:1;\"/><rect inkscape:label=\"u\"/>",
     {Style("r", "fill", "#c00"), Style("s", "fill", "url(#g)"), Style("u", "FILL", "blue"),
      Style("r", "stroke-width", "")},
     "<rect inkscape:label=\"r\" style=\"fill:#c00 ; stroke:none\"></rect>"
     "<rect inkscape:label=\"s\" style=\"opacity:1;fill:url(#g)\"></rect>"
     "<rect inkscape:label=\"u\" style=\"FILL:blue\"></rect>"},
    {"visibility sets display as Inkscape does; empty leaves it",
     "<g inkscape:label=\"l\" inkscape:groupmode=\"layer\" style=\"display:inline\"/>"
     "<g inkscape:label=\"m\" style=\"display:none;opacity:0.5\"/><g inkscape:label=\"n\"/>",
     {Visible("l", "no"), Visible("m", "Yes"), Visible("n", "")},
     "<g inkscape:label=\"l\" inkscape:groupmode=\"layer\" style=\"display:none\"></g>"
     "<g inkscape:label=\"m\" style=\"display:inline;opacity:0.5\"></g>"
     "<g inkscape:label=\"n\" style=\"\"></g>"},
    {"visibility and a declaration share the style; the later action wins",
     "<g inkscape:label=\"a\" inkscape:label=\"b\" style=\"display:inline\"/>",
     {Visible("a", "0"), Style("b", "display", "block"), Style("a", "fill", "red")},
     "<g inkscape:label=\"a\" inkscape:label=\"b\" style=\"display:block;fill:red\"></g>"},
    {"an empty value",
     "<text inkscape:label=\"t\">x</text><g inkscape:label=\"a\" id=\"i\"/>",
     {Text("t", ""), Attr("a", "id", "")},
     "<text inkscape:label=\"t\"></text><g inkscape:label=\"a\" id=\"\"></g>"},
    {"an attribute that is there is set where it stands",
     "<image inkscape:label=\"p\" xlink:href=\"old.png\" width=\"4\"/>",
     {Attr("p", "xlink:href", "new.png"), Attr("p", "width", "9")},
     "<image inkscape:label=\"p\" xlink:href=\"new.png\" width=\"9\"></image>"},
    {"a missing attribute is added last, with its prefix",
     "<image inkscape:label=\"p\" width=\"4\"/>",
     {Attr("p", "xlink:href", "a.png"), Attr("p", "height", "3")},
     "<image inkscape:label=\"p\" width=\"4\" xlink:href=\"a.png\" height=\"3\"></image>"},
    {"the prefix xml needs no declaration",
     "<text inkscape:label=\"t\"/>",
     {Attr("t", "xml:space", "preserve")},
     "<text inkscape:label=\"t\" xml:space=\"preserve\"></text>"},
    {"a prefix declared on the element itself",
     "<g xmlns:q=\"urn:q\" inkscape:label=\"g\"/>",
     {Attr("g", "q:x", "1")},
     "<g xmlns:q=\"urn:q\" inkscape:label=\"g\" q:x=\"1\"></g>"},
    {"the name is matched by its prefix and local name",
     "<g inkscape:label=\"g\" title=\"a\" xlink:title=\"c\"/>",
     {Attr("g", "title", "1")},
     "<g inkscape:label=\"g\" title=\"1\" xlink:title=\"c\"></g>"},
    {"a link sets the element's links under either name and adds none beside them",
     "<image inkscape:label=\"p\" xlink:href=\"a.png\"/><image inkscape:label=\"q\" "
     "href=\"b.png\" xlink:href=\"b.png\"/><image inkscape:label=\"r\"/><image "
     "inkscape:label=\"s\" href=\"c.png\"/>",
     {Attr("p", "href", "1"), Attr("q", "href", "2"), Attr("r", "href", "3"),
      Attr("s", "xlink:href", "4")},
     "<image inkscape:label=\"p\" xlink:href=\"1\"></image><image inkscape:label=\"q\" "
     "href=\"2\" xlink:href=\"2\"></image><image inkscape:label=\"r\" href=\"3\"></image><image "
     "inkscape:label=\"s\" href=\"4\"></image>"},
    {"an attribute written twice is set twice",
     "<g inkscape:label=\"g\" id=\"a\" id=\"b\"/>",
     {Attr("g", "id", "c")},
     "<g inkscape:label=\"g\" id=\"c\" id=\"c\"></g>"},
    {"two labels of one element add its attribute once, the later action wins",
     "<g inkscape:label=\"a\" inkscape:label=\"b\"/>",
     {Attr("a", "fill", "red"), Attr("b", "fill", "blue")},
     "<g inkscape:label=\"a\" inkscape:label=\"b\" fill=\"blue\"></g>"},
    {"an element carrying one label twice is filled once",
     "<g inkscape:label=\"a\" inkscape:label=\"a\"/>",
     {Text("a", "x"), Attr("a", "k", "v")},
     "<g inkscape:label=\"a\" inkscape:label=\"a\" k=\"v\">x</g>"},
    {"rename, text and attribute on one element",
     "<svg:text xmlns:svg=\"http://www.w3.org/2000/svg\" inkscape:label=\"t\">x</svg:text>",
     {Rename("t", "flowRoot"), Text("t", "y"), Attr("t", "id", "z")},
     "<svg:flowRoot xmlns:svg=\"http://www.w3.org/2000/svg\" inkscape:label=\"t\" "
     "id=\"z\">y</svg:flowRoot>"},
    {"labels are those of the template as read",
     "<g inkscape:label=\"a\">x</g>",
     {Attr("a", "inkscape:label", "b"), Text("a", "y")},
     "<g inkscape:label=\"b\">y</g>"},
    {"a label nobody carries changes nothing",
     "<g inkscape:label=\"a\">x</g>",
     {Text("b", "y"), Attr("b", "xlink:nope", "1"), Rename("b", "c")},
     "<g inkscape:label=\"a\">x</g>"},
    {"a label in a processing instruction selects nothing",
     "<?pi inkscape:label=\"a\"?>",
     {Text("a", "y")},
     "<?pi inkscape:label=\"a\"?>"},
    {"texts are trimmed inside xml:space=\"default\"",
     "<g xml:space=\"default\"><text inkscape:label=\"t\"> x </text></g>"
     "<text xml:space=\"preserve\" inkscape:label=\"u\">x</text>",
     {Text("t", "  a b \t"), Text("u", " c ")},
     "<g xml:space=\"default\"><text inkscape:label=\"t\">a b</text></g>"
     "<text xml:space=\"preserve\" inkscape:label=\"u\"> c </text>"},
    {"a comment that holds bytes like the template's own marks",
     "<!--\x01"
     "0\x02--><text inkscape:label=\"t\">x</text>",
     {Text("t", "y")},
     "<!--\x01"
     "0\x02--><text inkscape:label=\"t\">y</text>"},
    {"a value set on xml:space",
     "<g xml:space=\"preserve\"><text inkscape:label=\"t\"> x </text></g>",
     {Attr("t", "xml:space", "default"), Text("t", " y ")},
     "<g xml:space=\"preserve\"><text inkscape:label=\"t\" xml:space=\"default\">y</text></g>"},
    {"a non-ASCII value",
     "<text inkscape:label=\"t\">x</text>",
     {Text("t", "J\xC3\xA9r\xC3\xB4me \xF0\x9F\x98\x80")},
     "<text inkscape:label=\"t\">J\xC3\xA9r\xC3\xB4me \xF0\x9F\x98\x80</text>"},
};
// Order matters in this table wherever two actions reach one place: with the name set first and
// the card second the shared text is C, and with the two swapped it is N. Expected bodies spell an
// empty element with a start and an end tag, since that is how it is written even if the template
// closed it in one tag. The last argument turns a case into its test name, for which gtest accepts
// ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Actions, TemplateTest, ::testing::ValuesIn(kCases), CaseNamer{});

// Both the outer text and the tspan nested in it carry the label, so one rename has to change two
// elements, one inside the other. The result is compared with that of Fill instead of a literal.
// ReadTemplate reads through a source of its own, so Fill gets a fresh one over the same string.
TEST(Template, RenameGivesWhatFillGives) {
  std::string svg =
      kHead + "<text inkscape:label=\"foo\">a<tspan inkscape:label=\"foo\"/></text></svg>";
  filler::TemplateResult read = ReadTemplate(svg, {Rename("foo", "bar")});
  ASSERT_FALSE(read.err);
  SplitSource source(svg);
  EXPECT_EQ(Written(*read.filled), filler::Fill(source, {{"foo", "bar"}}).filledSvg);
}

// The values given to Read are empty and act as a start that each row replaces. The image has no
// link in the template, so its place is an attribute that Read adds, and it still counts as one
// place.
TEST(Template, EachRowGetsItsOwnValues) {
  filler::TemplateResult read =
      ReadTemplate(kHead + "<text inkscape:label=\"t\">x</text><image inkscape:label=\"p\"/></svg>",
                   {Text("t", ""), Attr("p", "xlink:href", "")});
  ASSERT_FALSE(read.err);
  Template& t = *read.filled;
  EXPECT_EQ(t.actionCount(), 2u);
  EXPECT_EQ(t.placeCount(0), 1u);
  EXPECT_EQ(t.placeCount(1), 1u);
  // A long value, then a shorter one: nothing of the longer stays.
  for (const char* name : {"a much longer name than the others", "Bo", ""}) {
    // The same template is used for the three names, from long to short to empty, so the order of
    // the list is part of the test. The last row leaves an empty text and a link of just ".png".
    SCOPED_TRACE(name);
    ASSERT_FALSE(t.set(0, name));
    ASSERT_FALSE(t.set(1, std::string(name) + ".png"));
    EXPECT_EQ(Written(t), kDecl + kHead + "<text inkscape:label=\"t\">" + name +
                              "</text><image inkscape:label=\"p\" xlink:href=\"" + name +
                              ".png\"></image></svg>");
  }
}

// The second string is as long as the first, so the assignment can overwrite the same bytes. A
// template that kept a view of the caller's string would then write XXXXX, or read storage that
// has been let go.
TEST(Template, ValueIsCopiedWhenSet) {
  filler::TemplateResult read =
      ReadTemplate(kHead + "<text inkscape:label=\"t\"/></svg>", {Text("t", "")});
  ASSERT_FALSE(read.err);
  std::string value = "first";
  ASSERT_FALSE(read.filled->set(0, value));
  value = "XXXXX";
  EXPECT_EQ(Written(*read.filled), kDecl + kHead + "<text inkscape:label=\"t\">first</text></svg>");
}

// Two kinds of bad value are tried: a control character that XML does not allow, and C3, which
// opens a two-byte UTF-8 sequence that does not follow. The messages show such bytes as escapes,
// so they stay printable. After both refusals the document still has ok and i, the values given to
// Read.
TEST(Template, RefusedValueLeavesThePreviousOne) {
  filler::TemplateResult read = ReadTemplate(kHead + "<text inkscape:label=\"t\"/></svg>",
                                             {Text("t", "ok"), Attr("t", "id", "i")});
  ASSERT_FALSE(read.err);
  // A refusal comes back as an Error with a kind and a message; an Error that tests false means
  // that the value was taken.
  Error err = read.filled->set(0, "bad\x01");
  EXPECT_EQ(err.kind(), ErrorKind::InvalidArgument);
  EXPECT_EQ(err.message(), "filler: the text for label \"t\" is not UTF-8 XML text: \"bad\\x01\"");
  err = read.filled->set(1, "\xC3");
  EXPECT_EQ(
      err.message(),
      "filler: the value of attribute \"id\" for label \"t\" is not UTF-8 XML text: \"\\xc3\"");
  EXPECT_EQ(Written(*read.filled),
            kDecl + kHead + "<text inkscape:label=\"t\" id=\"i\">ok</text></svg>");
}

// An index past the last action is refused as a value is, and names no place; the last one works.
TEST(Template, IndexPastTheActionsIsRefusedWithoutThrowing) {
  // Two actions make 0 and 1 the valid indices, so 2 is the first one past the end.
  filler::TemplateResult read = ReadTemplate(kHead + "<text inkscape:label=\"t\"/></svg>",
                                             {Text("t", "ok"), Attr("t", "id", "i")});
  ASSERT_FALSE(read.err);
  Template& t = *read.filled;
  EXPECT_EQ(t.placeCount(1), 1u);
  EXPECT_FALSE(t.set(1, "j"));
  // The last index is the largest std::size_t. A bounds check that added 1 to it would wrap round
  // to 0 and let it through, so it is tried beside the two nearest ones.
  for (std::size_t index : {std::size_t{2}, std::size_t{3}, ~std::size_t{0}}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(t.placeCount(index), 0u);
    Error err = t.set(index, "x");
    EXPECT_EQ(err.kind(), ErrorKind::InvalidArgument);
    EXPECT_EQ(err.message(), "filler: there is no action " + std::to_string(index) +
                                 " in a template of 2 actions");
  }
  // The j set before the loop is still there, and so is ok: the refused calls changed neither
  // action.
  EXPECT_EQ(Written(t), kDecl + kHead + "<text inkscape:label=\"t\" id=\"j\">ok</text></svg>");
}

// A rename's value replaces the local name and leaves the element's prefix, so a value with a
// colon is refused. The check is made again at set, not just in Read, and the action still takes a
// good name after a bad one.
TEST(Template, RenameValueIsCheckedWhenSet) {
  filler::TemplateResult read =
      ReadTemplate(kHead + "<g inkscape:label=\"t\"/></svg>", {Rename("t", "a")});
  ASSERT_FALSE(read.err);
  EXPECT_EQ(read.filled->set(0, "s:b").message(),
            "filler: the value for label \"t\" is not a valid XML name: \"s:b\"");
  EXPECT_FALSE(read.filled->set(0, "b"));
  EXPECT_EQ(Written(*read.filled), kDecl + kHead + "<b inkscape:label=\"t\"></b></svg>");
}

// A list of actions that Read must turn down, with the full message expected. The document plays
// no part, so the case does not hold one.
struct RefusedCase {
  const char* name;
  std::vector<Action> actions;
  std::string message;
};

// As for the other cases, this puts the name into gtest's report in place of the struct's bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedActionTest : public ::testing::TestWithParam<RefusedCase> {};

// The document is well formed, so the error can come from the actions alone. That the source
// counted no reads shows that the list is checked first: a faulty action costs no reading, and the
// caller still has an untouched source.
TEST_P(RefusedActionTest, IsRefusedBeforeReading) {
  const RefusedCase& c = GetParam();
  SplitSource source(kHead + "</svg>");
  filler::TemplateResult read = Template::Read(source, c.actions);
  EXPECT_EQ(read.filled, nullptr);
  EXPECT_EQ(read.err.kind(), ErrorKind::InvalidArgument);
  EXPECT_EQ(read.err.message(), c.message);
  EXPECT_EQ(source.reads(), 0u);
}

// Names and values in the messages are quoted with escapes, so the line feed in the label shows as
// a backslash and n, and the byte 0C as a backslash and f. The repeated text has another action
// between its two halves, so comparing neighbours would not find it. For an attribute the
// repetition is of label and name together; the values differ in the repeated cases and do not
// matter.
const RefusedCase kRefused[] = {
    {"a name with a colon",
     {Rename("foo", "x:y")},
     "filler: the value for label \"foo\" is not a valid XML name: \"x:y\""},
    {"an empty name",
     {Rename("foo", "")},
     "filler: the value for label \"foo\" is not a valid XML name: \"\""},
    {"an attribute name with two colons",
     {Attr("p", "a:b:c", "")},
     "filler: the attribute name for label \"p\" is not a valid XML name with at most one "
     "colon: \"a:b:c\""},
    {"an attribute name with an empty prefix",
     {Attr("p", ":b", "")},
     "filler: the attribute name for label \"p\" is not a valid XML name with at most one "
     "colon: \":b\""},
    {"an empty attribute name",
     {Attr("p", "", "")},
     "filler: the attribute name for label \"p\" is not a valid XML name with at most one "
     "colon: \"\""},
    {"an attribute name with a space",
     {Attr("p\n", "a b", "")},
     "filler: the attribute name for label \"p\\n\" is not a valid XML name with at most one "
     "colon: \"a b\""},
    {"a namespace declaration",
     {Attr("p", "xmlns:x", "u")},
     "filler: the attribute \"xmlns:x\" for label \"p\" is a namespace declaration, which is "
     "not set"},
    {"the default namespace declaration",
     {Attr("p", "xmlns", "u")},
     "filler: the attribute \"xmlns\" for label \"p\" is a namespace declaration, which is not "
     "set"},
    {"a text that is not UTF-8",
     {Text("t", "\xE9t\xE9")},
     "filler: the text for label \"t\" is not UTF-8 XML text: \"\\xe9t\\xe9\""},
    {"a text with a character XML does not allow",
     {Text("t", "a\x0c")},
     "filler: the text for label \"t\" is not UTF-8 XML text: \"a\\f\""},
    {"the same text twice",
     {Text("t", "a"), Attr("t", "x", ""), Text("t", "b")},
     "filler: two actions set the text of label \"t\""},
    {"the same attribute twice",
     {Attr("t", "xlink:href", "a"), Attr("t", "xlink:href", "b")},
     "filler: two actions set the attribute \"xlink:href\" of label \"t\""},
    {"the same rename twice",
     {Rename("t", "a"), Rename("t", "b")},
     "filler: two actions rename the elements labelled \"t\""},
};
// A new case belongs in the table above; this line takes in the whole array and needs no change
// for it.
INSTANTIATE_TEST_SUITE_P(Actions, RefusedActionTest, ::testing::ValuesIn(kRefused), CaseNamer{});

// Actions repeat each other when kind, label and name agree. Here label t has a text, a rename and
// three attributes, and u has a text, so no two agree. The prefix q is declared nowhere, which
// does no harm as the document has no element labelled t to put the attribute on.
TEST(Template, DistinctActionsOnOneLabelAreNoRepetition) {
  filler::TemplateResult read =
      ReadTemplate(kHead + "</svg>", {Text("t", ""), Attr("t", "x", ""), Attr("t", "y", ""),
                                      Rename("t", "a"), Text("u", ""), Attr("t", "q:x", "")});
  EXPECT_FALSE(read.err) << read.err.message();
}

// A declaration reaches the element that holds it and what is inside, so the one on the group ends
// before the image starts. Unlike the refusals that come before reading, this one depends on the
// document: the same action is accepted when the element itself or one around it declares the
// prefix.
TEST(Template, PrefixOutOfScopeIsRefused) {
  // Declared on a sibling: written on the image it would be unbound.
  filler::TemplateResult read = ReadTemplate(
      kHead + "<g xmlns:q=\"urn:q\"/><image inkscape:label=\"p\"/></svg>", {Attr("p", "q:x", "1")});
  EXPECT_EQ(read.filled, nullptr);
  EXPECT_EQ(read.err.kind(), ErrorKind::InvalidArgument);
  EXPECT_EQ(read.err.message(),
            "filler: the attribute \"q:x\" for label \"p\" cannot be added: its prefix \"q\" is "
            "not declared on the element or an ancestor");
  // Nowhere at all.
  read = ReadTemplate(kHead + "<image inkscape:label=\"p\"/></svg>", {Attr("p", "dc:title", "1")});
  // The message is the same as for a prefix declared elsewhere in the document, since in both
  // cases the element cannot see it.
  EXPECT_EQ(read.err.message(),
            "filler: the attribute \"dc:title\" for label \"p\" cannot be added: its prefix \"dc\" "
            "is not declared on the element or an ancestor");
}

// The text action is valid, so the missing end tag is what makes Read fail, and the parser's
// message comes through without the "filler:" that the template's own errors start with.
TEST(Template, ReadersErrorReachesTheCallerUnchanged) {
  filler::TemplateResult read = ReadTemplate("<svg>", {Text("t", "")});
  EXPECT_EQ(read.filled, nullptr);
  EXPECT_EQ(read.err.message(), "XML syntax error on line 1: unexpected EOF");
  // This document also ends before its root is closed. The source reports its own error there, and
  // that one must win: reporting an unexpected end would hide the failed read.
  SplitSource failing("<svg><g/>", {}, Error(ErrorKind::Read, "read x.svg: input/output error"));
  read = Template::Read(failing, std::vector<Action>{});
  EXPECT_EQ(read.err.kind(), ErrorKind::Read);
  EXPECT_EQ(read.err.message(), "read x.svg: input/output error");
}

// Refuses every piece after the first `accepted` ones.
class FailingSink final : public OutputSink {
 public:
  // The count is how many pieces will be taken before the first refusal; 0 refuses from the start.
  explicit FailingSink(int accepted) : accepted_(accepted) {}
  // With 1, the first call compares 1 and returns true, leaving 0; the second compares 0 and
  // returns false. The count goes on below zero, so later pieces are refused as well.
  bool write(std::string_view) override { return accepted_-- > 0; }

 private:
  int accepted_;
};

// An element here is 33 bytes long, so the 2000 of them make 66000 bytes, enough that the document
// reaches the sink in more than one piece. The sink takes the first and refuses the next, which
// stops the write partway.
TEST(Template, RefusedPieceFailsTheWriteAndTheNextWriteStartsAfresh) {
  std::string body;
  for (int i = 0; i < 2000; ++i) body += "<text inkscape:label=\"t\">x</text>";
  filler::TemplateResult read = ReadTemplate(kHead + body + "</svg>", {Text("t", "y")});
  ASSERT_FALSE(read.err);
  FailingSink failing(1);
  EXPECT_FALSE(read.filled->write(failing));
  std::string whole = Written(*read.filled);
  // Replacing x by y keeps the length, so the whole document is the declaration, the head, the
  // body as it was, and 6 bytes for the closing tag. A write that went on where the refused one
  // stopped, or that repeated what was left over, would give another size.
  EXPECT_EQ(whole.size(), kDecl.size() + kHead.size() + body.size() + 6);
}

// The same documents whether written from the cut text or from the tree, for random templates,
// actions and values.

// A small random template: nested groups, texts and tspans with labels a, b and c, some
// xml:space settings, comments, CDATA sections, prefixed names and attributes.
std::string RandomBody(std::mt19937& rng, int depth) {
  // The remainder is taken from the engine directly because the standard fixes the numbers of
  // std::mt19937 but not those of its distributions. n must be above 0.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* const kLabels[] = {"a", "b", "c"};
  static const char* const kTexts[] = {"x", " y ", "\n  ", "R&amp;D", "", "\xC3\xA9t\xC3\xA9"};
  std::string body;
  // A level has one to three pieces, so a body is not without pieces, though its text may be
  // empty.
  int count = 1 + pick(3);
  for (int i = 0; i < count; ++i) {
    // Below depth 3 the choice is limited to the three pieces without children, which ends the
    // recursion: elements are made at depths 0 to 3 and the deepest call has depth 4. Higher up,
    // 3, 4 and 5 all fall to the default, so half of the pieces are elements.
    switch (pick(depth > 3 ? 3 : 6)) {
      case 0:
        body += kTexts[pick(6)];
        break;
      case 1:
        body += "<!-- c -->";
        break;
      case 2:
        body += "<![CDATA[<z>]]>";
        break;
      default: {
        // One name in four is svg:g, and the rest are split between text and tspan. The prefix svg
        // is not in the head; the test wraps the body in an element that declares it.
        std::string name = pick(4) == 0 ? "svg:g" : pick(2) ? "text" : "tspan";
        body += "<" + name;
        if (pick(3) == 0)
          body += std::string(" xml:space=\"") + (pick(2) ? "default" : "preserve") + "\"";
        // Two elements in three get a label, out of just three, so one label often sits on several
        // elements and inside itself, which is where places are hardest to tell apart.
        if (pick(3) != 0) body += std::string(" inkscape:label=\"") + kLabels[pick(3)] + "\"";
        // Some elements have the link already and others do not, so an action on it both replaces
        // and adds.
        if (pick(3) == 0) body += " xlink:href=\"old\"";
        body += ">" + RandomBody(rng, depth + 1) + "</" + name + ">";
      }
    }
  }
  return body;
}

// A label gets at most one action of each kind and attribute, since a repeated one would make Read
// refuse the list. The values are empty because the test sets its own later, except for the
// rename, whose value must be a valid name from the start. The list can come out empty.
std::vector<Action> RandomActions(std::mt19937& rng) {
  std::vector<Action> actions;
  for (const char* label : {"a", "b", "c"}) {
    if (rng() % 2) actions.push_back(Text(label, ""));
    if (rng() % 3 == 0) actions.push_back(Attr(label, "xlink:href", ""));
    if (rng() % 4 == 0) actions.push_back(Attr(label, "id", ""));
    if (rng() % 5 == 0) actions.push_back(Rename(label, "flowRoot"));
  }
  // Where two actions reach the same place the later one wins, so the order is varied too. The
  // standard leaves open how std::shuffle draws from the engine, so the order may differ between
  // libraries even with the same seed.
  std::shuffle(actions.begin(), actions.end(), rng);
  return actions;
}

// The two templates are compared with each other, not with a fixed text, so this test shows that
// both ways agree; what the right document is stays with the table of cases.
TEST(Template, CutTextAndTreeWriteTheSameDocuments) {
  // The values cover emptiness, white space at the ends and inside, characters to escape and bytes
  // beyond ASCII. The last one has an em space on both sides, which Unicode counts as white space
  // and XML does not. It is split into three literals because a hex escape takes in the hex digits
  // that follow it, and the e of em is one. The test draws an index below 7, the number of entries
  // here.
  static const char* const kValues[] = {"",
                                        "v",
                                        " two  words ",
                                        "<&>\"'",
                                        "\t\n",
                                        "J\xC3\xA9r\xC3\xB4me",
                                        ("\xE2\x80\x83"
                                         "em"
                                         "\xE2\x80\x83")};
  // The seed is fixed, so a failure comes back on the next run with the same library.
  std::mt19937 rng(20261220);
  for (int round = 0; round < 400; ++round) {
    // The extra element around the body brings the prefix svg into scope for the names that
    // RandomBody makes.
    std::string svg = kHead + "<svg:g xmlns:svg=\"http://www.w3.org/2000/svg\">" +
                      RandomBody(rng, 0) + "</svg:g></svg>";
    std::vector<Action> actions = RandomActions(rng);
    SCOPED_TRACE(svg);
    filler::TemplateResult cut = ReadTemplate(svg, actions);
    // This template has one action more than the other, at the end. The loop below stops at the
    // size of the plain list, so that action keeps its first value.
    filler::TemplateResult tree = ReadTemplate(svg, FromTheTree(actions));
    ASSERT_FALSE(cut.err) << cut.err.message();
    ASSERT_FALSE(tree.err) << tree.err.message();
    // Three rows go through the same pair of templates, so something left over from an earlier row
    // would show up in a later one.
    for (int row = 0; row < 3; ++row) {
      for (std::size_t i = 0; i < actions.size(); ++i) {
        // A rename needs a valid name, which most of the listed values are not, so it gets b in
        // the first row and a in the two after it. The value is drawn once, before the two calls,
        // so that both templates receive the same one.
        std::string value =
            actions[i].kind == ActionKind::Rename ? (row ? "a" : "b") : kValues[rng() % 7];
        ASSERT_FALSE(cut.filled->set(i, value));
        ASSERT_FALSE(tree.filled->set(i, value));
      }
      ASSERT_EQ(Written(*cut.filled), Written(*tree.filled));
    }
  }
}

}  // namespace
}  // namespace svgfill::testing

namespace svgfill::testing {
namespace {

// Draws a circle whose radius is the value, refusing "bad"; it names the place's element and
// width so that the test sees what the template gave it.
class CircleDrawer final : public filler::Drawer {
 public:
  // An Error made with no arguments means that the value is accepted. The refusal has no label in
  // its message, as the template puts that in front.
  Error check(const Action&, std::string_view value, const filler::DrawnPlace&) const override {
    if (value == "bad") return Error(ErrorKind::InvalidArgument, "refused");
    return {};
  }
  Error draw(const Action& action, std::string_view value, const filler::DrawnPlace& place,
             std::string& out) const override {
    // The width comes from the attributes of the element being replaced and stays empty if there
    // is none by that name.
    std::string width;
    for (const auto& [name, v] : place.attributes) {
      if (name == "width") width = v;
    }
    // The string is assigned, not added to, so what it held before is dropped, and it must get the
    // entire element, end tag included. The action's attribute name ends up in kind, which lets
    // the test see that the action was passed along.
    out = "<circle kind=\"" + action.attribute + "\" r=\"" + std::string(value) + "\" w=\"" +
          width + "\" page=\"" + place.pageColour + "\"></circle>";
    return {};
  }
};

// The code takes the place of the whole rectangle, so its label and width are gone from the output
// except for what the drawer copied. The page colour comes from the namedview at the top. The text
// beside it grows a second line, which checks that the two kinds of replacement get along in one
// document.
TEST(Template, CodesReplaceTheirElementsInTheCutTextAndFromTheTree) {
  const std::string body =
      "<sodipodi:namedview pagecolor=\"#eee\"/><g><rect inkscape:label=\"c\" width=\"9\"/>"
      "<text inkscape:label=\"t\">x</text></g>";
  const std::string svg = kHead + body + "</svg>";  // the sources view it
  // Setting a value after Read still goes through the drawer, so it has to outlive the templates;
  // it is declared outside the loop for that.
  CircleDrawer drawer;
  for (bool fromTree : {false, true}) {
    SCOPED_TRACE(fromTree ? "from the tree" : "from the cut text");
    std::vector<Action> actions{{ActionKind::Code, "c", "qr", "1"}, Text("t", "a\nb")};
    if (fromTree) actions = FromTheTree(actions);
    SplitSource source(svg);
    filler::TemplateResult read = Template::Read(source, actions, &drawer);
    ASSERT_FALSE(read.err) << read.err.message();
    // Read was given 1, so the 2 in the expected output shows that the code is drawn from the
    // value set last.
    ASSERT_FALSE(read.filled->set(0, "2"));
    EXPECT_EQ(Written(*read.filled),
              kDecl + kHead +
                  "<sodipodi:namedview pagecolor=\"#eee\"></sodipodi:namedview><g><circle "
                  "kind=\"qr\" r=\"2\" w=\"9\" page=\"#eee\"></circle><text inkscape:label=\"t\">a"
                  "<tspan x=\"0\" y=\"20\">b</tspan></text></g></svg>");
    // The label and the prefix of the message come from the template, and the part after the last
    // colon is the drawer's own text.
    Error refused = read.filled->set(0, "bad");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused.message(), "filler: the code for label \"c\": refused");
  }
  // The same document and action were read without error above, so the missing third argument is
  // what makes this Read fail: a code action needs something to draw it.
  SplitSource source(svg);
  std::vector<Action> actions{{ActionKind::Code, "c", "qr", "1"}};
  EXPECT_TRUE(Template::Read(source, actions).err);  // no drawer
}

}  // namespace
}  // namespace svgfill::testing
