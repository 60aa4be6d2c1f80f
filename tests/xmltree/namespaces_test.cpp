// How prefixes are resolved, recorded and written back.
#include <gtest/gtest.h>

#include <string>

#include "read_write.h"
#include "svgfill/xmltree/document.h"

namespace svgfill::testing {
namespace {

using Case = DocumentCase;

// Holds no state of its own. Each parameter is one whole document with its expected outcome, so a
// new rule needs only a new entry in the table.
class NamespaceTest : public ::testing::TestWithParam<Case> {};

TEST_P(NamespaceTest, WritesExpectedText) {
  ExpectOutcome(GetParam());
}

// Starts each expected output, though none of the inputs has a declaration. It must stay defined
// above the table, whose entries are built from it during initialization in order of definition.
const std::string kDecl = "<?xml version=\"1.0\"?>";

// Three strings are title, input and output; a fourth is the expected error, with the output left
// empty. An attribute is written with the prefix last recorded for its namespace, an element only
// if its own tag was written with that prefix. With a and b both bound to U, b is recorded: a:k
// becomes b:k, b:y stays, and a:x becomes plain x. An undeclared prefix stands as its own
// namespace name, which an attribute keeps but an element is refused for, unless that name has
// been declared: q:xmlns="U" lets U:e through, written as e.
const Case kCases[] = {
    {"drawing root keeps every prefix",
     "<svg a=\"1\" inkscape:version=\"1.2\" d:docname=\"x.svg\" xmlns:inkscape=\"I\" "
     "xmlns:d=\"D\" xmlns=\"S\" xmlns:svg=\"S\"><d:view/><g inkscape:label=\"foo\" "
     "id=\"k\"/><svg:rect/><rect/></svg>",
     kDecl + "<svg a=\"1\" inkscape:version=\"1.2\" d:docname=\"x.svg\" xmlns:inkscape=\"I\" "
             "xmlns:d=\"D\" xmlns=\"S\" xmlns:svg=\"S\"><d:view></d:view><g inkscape:label=\"foo\" "
             "id=\"k\"></g><svg:rect></svg:rect><rect></rect></svg>"},
    {"default declaration after prefix one takes the namespace",
     "<svg xmlns:svg=\"S\" xmlns=\"S\"><svg:rect/><rect/></svg>",
     kDecl + "<svg xmlns:svg=\"S\" xmlns=\"S\"><rect></rect><rect></rect></svg>"},
    {"two prefixes for one namespace: the later is recorded",
     "<r xmlns:a=\"U\" xmlns:b=\"U\"><a:x a:k=\"1\"/><b:y/></r>",
     kDecl + "<r xmlns:a=\"U\" xmlns:b=\"U\"><x b:k=\"1\"></x><b:y></b:y></r>"},
    {"prefix rebound in a child and restored after it",
     "<r xmlns:a=\"U1\"><c xmlns:a=\"U2\"><a:x/></c><a:y/></r>",
     kDecl + "<r xmlns:a=\"U1\"><c xmlns:a=\"U2\"><a:x></a:x></c><a:y></a:y></r>"},
    {"deeper default declaration does not take a prefixed namespace",
     "<r xmlns:p=\"U\"><c xmlns=\"U\"><e/></c><p:e/></r>",
     kDecl + "<r xmlns:p=\"U\"><c xmlns=\"U\"><e></e></c><p:e></p:e></r>"},
    {"default declarations on siblings", "<r><a xmlns=\"U\"><x/></a><b xmlns=\"U\"><y/></b></r>",
     kDecl + "<r><a xmlns=\"U\"><x></x></a><b xmlns=\"U\"><y></y></b></r>"},
    {"element in undeclared namespace", "<r><foo:bar/></r>", "",
     "xmltree: invalid XML document, namespace foo is missing"},
    {"prefix declared on an element that has ended", "<r><a xmlns:p=\"U\"/><p:b/></r>", "",
     "xmltree: invalid XML document, namespace p is missing"},
    {"element with the prefix xmlns", "<xmlns:foo/>", "",
     "xmltree: invalid XML document, namespace xmlns is missing"},
    {"undeclared attribute prefix kept", "<r foo:k=\"1\"/>", kDecl + "<r foo:k=\"1\"></r>"},
    {"xml prefix on attributes and elements", "<r xml:lang=\"en\"><xml:foo/></r>",
     kDecl + "<r xml:lang=\"en\"><xml:foo></xml:foo></r>"},
    {"another prefix for the XML namespace hides xml:space",
     "<r xmlns:x=\"http://www.w3.org/XML/1998/namespace\" xml:space=\"default\"> a </r>",
     kDecl + "<r xmlns:x=\"http://www.w3.org/XML/1998/namespace\" x:space=\"default\"> a </r>"},
    {"second prefix for the Inkscape namespace",
     "<svg xmlns:inkscape=\"I\" xmlns:ink=\"I\"><g inkscape:label=\"foo\"/></svg>",
     kDecl + "<svg xmlns:inkscape=\"I\" xmlns:ink=\"I\"><g ink:label=\"foo\"></g></svg>"},
    {"prefix bound to the empty namespace name", "<r xmlns:p=\"\"><e a=\"1\" xmlns=\"u\"/></r>",
     kDecl + "<r xmlns:p=\"\"><e p:a=\"1\" p:xmlns=\"u\"></e></r>"},
    {"xmlns under another prefix records a default declaration",
     "<r q:xmlns=\"U\" xmlns:q=\"Q\"><U:e/></r>",
     kDecl + "<r q:xmlns=\"U\" xmlns:q=\"Q\"><e></e></r>"},
    {"no declarations at all", "<r a=\"1\" x:b=\"2\" xml:c=\"3\"/>",
     kDecl + "<r a=\"1\" x:b=\"2\" xml:c=\"3\"></r>"},
    {"prefixed element after text keeps its prefix",
     "<svg xmlns:svg=\"S\">t<svg:g/>t<svg:g></svg:g></svg>",
     kDecl + "<svg xmlns:svg=\"S\">t<svg:g></svg:g>t<svg:g></svg:g></svg>"},
    {"leading and trailing colons are part of the local name", "<r :a=\"1\" b:=\"2\"><:x/></r>",
     kDecl + "<r :a=\"1\" b:=\"2\"><:x></:x></r>"},
    {"element named xmlns has no namespace", "<r xmlns=\"u\"><xmlns/></r>",
     kDecl + "<r xmlns=\"u\"><xmlns></xmlns></r>"},
    {"binding the prefix xml changes nothing", "<r xmlns:xml=\"foo\"><xml:a xml:k=\"1\"/></r>",
     kDecl + "<r xmlns:xml=\"foo\"><xml:a xml:k=\"1\"></xml:a></r>"},
    {"declaration applies to attributes before it", "<r p:a=\"1\" xmlns:p=\"P\"/>",
     kDecl + "<r p:a=\"1\" xmlns:p=\"P\"></r>"},
};
// Google Test accepts only letters, digits and underscores in the name of a parameter, and no name
// twice. The titles contain spaces and colons, so they can't serve as they stand.
INSTANTIATE_TEST_SUITE_P(Prefixes, NamespaceTest, ::testing::ValuesIn(kCases), CaseNamer{});

// The fields behind the written prefixes.
TEST(NamespaceFields, ElementsAndAttributesCarryResolvedNamespaces) {
  // The prefix a is bound to U1 on r, to U2 inside c only, and used again after c has ended; q is
  // never declared.
  std::string input =
      "<r xmlns:a=\"U1\" xmlns=\"S\" id=\"1\" a:k=\"2\" q:z=\"3\" xml:space=\"preserve\">"
      "<c xmlns:a=\"U2\"><a:x/></c><a:y/></r>";
  SplitSource source(input);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  ASSERT_FALSE(parsed.err) << parsed.err.message();
  // A node precedes r among the root's children although the input begins with r, hence the step
  // to the sibling. The check of the name stops the test if that layout changes.
  const xmltree::XmlNode r = parsed.document->root().firstChild().nextSibling();
  ASSERT_EQ(r.data(), "r");
  EXPECT_EQ(r.namespaceUri(), "S");
  EXPECT_EQ(r.prefix(), "");
  ASSERT_EQ(r.attrs().size(), 6u);
  // A prefix declaration is kept as an ordinary attribute, split at its colon like the others,
  // while the default declaration below has no prefix and the local name xmlns.
  EXPECT_EQ(r.attrs()[0].space, "xmlns");
  EXPECT_EQ(r.attrs()[0].namespaceUri, "xmlns");
  EXPECT_EQ(r.attrs()[1].space, "");
  EXPECT_EQ(r.attrs()[1].local, "xmlns");
  EXPECT_EQ(r.attrs()[2].namespaceUri, "");  // the default namespace never applies to attributes
  EXPECT_EQ(r.attrs()[3].space, "a");
  EXPECT_EQ(r.attrs()[3].namespaceUri, "U1");
  EXPECT_EQ(r.attrs()[4].space, "q");
  // With no declaration to resolve it, the prefix itself becomes the namespace. The same prefix on
  // an element would make the parse fail.
  EXPECT_EQ(r.attrs()[4].namespaceUri, "q");
  EXPECT_EQ(r.attrs()[5].space, "xml");
  EXPECT_EQ(r.attrs()[5].namespaceUri, "http://www.w3.org/XML/1998/namespace");
  // Goes through c to its only child, which has no declaration itself and so inherits the binding
  // to U2.
  const xmltree::XmlNode x = r.firstChild().firstChild();
  EXPECT_EQ(x.namespaceUri(), "U2");
  EXPECT_EQ(x.prefix(), "a");
  const xmltree::XmlNode y = r.lastChild();
  // The binding made in c ended with it, so the same written prefix means U1 again.
  EXPECT_EQ(y.namespaceUri(), "U1");
  EXPECT_EQ(y.prefix(), "a");
}

// The prefix test looks at no more than the 4096 recorded bytes of a start tag.
TEST(NamespaceFields, PrefixLongerThanTheRecordIsNotKept) {
  // At 5000 bytes the prefix can't fit in the 4096 that are recorded, so the comparison fails and
  // e is written bare. Its namespace still resolves, and the declaration on r is written in full.
  std::string longPrefix(5000, 'p');
  std::string input = "<r xmlns:" + longPrefix + "=\"U\"><" + longPrefix + ":e/></r>";
  RoundTrip result = ReadAndWrite(input);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.output, kDecl + "<r xmlns:" + longPrefix + "=\"U\"><e></e></r>");
}

// The reader remembers what the names as written resolved to in tables of bounded size: the
// attributes expected on an element of a name for the first 512 element names, and the last
// qualified name of a name as written for the first 4096 name ids; later ones are looked up.
// Names on either side of both, each in two namespaces in turn (its prefix bound anew), resolve
// and are written as they were read.
TEST(NamespaceFields, NamesPastTheBoundedTablesResolveAsTheFirstOnesDo) {
  // Goes 700 past the larger bound. Each element brings at least three names of its own, p:eN,
  // p:aN and bN, so the name ids pass 4096 long before the last element.
  constexpr int kNames = 4096 + 700;
  // For 7 and an empty binding this gives <p:e7 p:a7="7" b7="v"/>. A binding is placed before the
  // attributes and holds for that element alone.
  auto elements = [&](const std::string& binding) {
    std::string out;
    for (int i = 0; i < kNames; ++i) {
      const std::string n = std::to_string(i);
      out += "<p:e" + n + binding + " p:a" + n + "=\"" + n + "\" b" + n + "=\"v\"/>";
    }
    return out;
  };
  // Turns each empty element into a start and an end tag, as the writer puts it: the tag for 7
  // ends in ></p:e7> instead of />. It relies on every element having an attribute, since the name
  // is taken up to the first space, and on no value containing />.
  auto written = [](std::string text) {
    std::string out;
    for (std::size_t at = 0;;) {
      const std::size_t end = text.find("/>", at);
      if (end == std::string::npos) return out + text.substr(at);
      // Searching backwards from the tag's end finds the nearest opening, which is this element's
      // own and not an earlier one.
      const std::size_t open = text.rfind("<p:e", end);
      const std::size_t name = text.find(' ', open);
      out += text.substr(at, end - at) + "></" + text.substr(open + 1, name - open - 1) + ">";
      at = end + 2;
    }
  };
  const std::string first = elements("");
  const std::string second = elements(" xmlns:p=\"Q\"");
  // The second half repeats the names of the first in the same order under another binding, so a
  // remembered result used without regard to the binding would show up as P where Q is due.
  const std::string input = "<r xmlns:p=\"P\">" + first + second + "</r>";
  SplitSource source(input);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  ASSERT_FALSE(parsed.err) << parsed.err.message();
  const xmltree::XmlNode r = parsed.document->root().firstChild().nextSibling();
  int index = 0;
  for (xmltree::XmlNode e = r.firstChild(); e; e = e.nextSibling(), ++index) {
    // Element 4796 is the first of the second half: its number wraps to 0 and its namespace
    // changes to Q.
    const int i = index % kNames;
    const std::string space = index < kNames ? "P" : "Q";
    SCOPED_TRACE("element " + std::to_string(index));
    ASSERT_EQ(e.data(), "e" + std::to_string(i));
    ASSERT_EQ(e.prefix(), "p");
    ASSERT_EQ(e.namespaceUri(), space);
    const xmltree::XmlAttrList attrs = e.attrs();
    // Counted from the end because elements of the second half have their declaration in front:
    // two attributes in the first half, three in the second.
    const xmltree::XmlAttr a = attrs[attrs.size() - 2];
    ASSERT_EQ(a.space, "p");
    ASSERT_EQ(a.local, "a" + std::to_string(i));
    ASSERT_EQ(a.namespaceUri, space);
    ASSERT_EQ(attrs[attrs.size() - 1].namespaceUri, "");
  }
  // Without this count, a list of children cut short would pass, since the checks in the loop see
  // only the elements that are there.
  EXPECT_EQ(index, 2 * kNames);
  // Compared inside EXPECT_TRUE, a mismatch reports only that it happened; EXPECT_EQ would print
  // both texts, each hundreds of thousands of characters long.
  EXPECT_TRUE(xmltree::OutputDocument(parsed.document->root()).text ==
              kDecl + "<r xmlns:p=\"P\">" + written(first) + written(second) + "</r>");
}

}  // namespace
}  // namespace svgfill::testing
