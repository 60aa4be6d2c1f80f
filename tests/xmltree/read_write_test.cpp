// What the reader keeps and how the writer forms the text: whole documents in, text out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_write.h"

namespace svgfill::testing {
namespace {

using Case = DocumentCase;

// Each case holds a name, an input, the expected text and, last, the expected error. Rows that
// should be read without error leave the last field out, so it stays empty; rows that should fail
// give an empty text. Four suites share this one fixture and body, and GoogleTest tells them apart
// by their prefix (Tree, Markup, Tokens, InPlace), so a further table needs a prefix of its own.
class ReadWriteTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReadWriteTest, WritesExpectedText) {
  // The check needs nothing beyond the case itself, which is why the test of many names below can
  // call it directly with a case put together at run time.
  ExpectOutcome(GetParam());
}

// The declaration the writer adds when no processing instruction stands before the root. Rows
// whose input has one there spell out their whole expected text instead. It must stay defined
// above the tables: they join it to their texts while the program starts, and such objects are
// initialised in the order they are defined in the file.
const std::string kDecl = "<?xml version=\"1.0\"?>";

// Trimming follows the first xml:space on an element, or the setting inherited from outside when
// the value is not recognised: "odd" inside "default" still trims, while "Default" with nothing
// outside it leaves " a " alone. Only the ends of a text are trimmed, so the line separator
// between a and b stays, and a text of nothing but white space disappears, like the line feed
// before </g>. Text after the root is kept, text before it is not. Input without any element fails
// with a message of its own, unlike an element left open.
const Case kTreeCases[] = {
    {"placement worked example", "<r><a><b/></a>t<c/></r>x",
     kDecl + "<r><a><b></b></a>t<c></c></r>x"},
    {"text after root two levels up", "<r><a><b></b></a></r>x", kDecl + "<r><a><b></b></a></r>x"},
    {"empty element tag", "<a/>", kDecl + "<a></a>"},
    {"text before root dropped", "\n<a/>", kDecl + "<a></a>"},
    {"attribute order and duplicates", "<a y=\"1\" x=\"2\" y=\"3\"/>",
     kDecl + "<a y=\"1\" x=\"2\" y=\"3\"></a>"},
    {"escaping", "<t a='say \"hi\" &amp; it&apos;s'>1 &lt; 2 &gt; 0 \"q\" 'p'</t>",
     kDecl +
         "<t a=\"say &#34;hi&#34; &amp; it&#39;s\">1 &lt; 2 &gt; 0 &#34;q&#34; &#39;p&#39;</t>"},
    {"character reference", "<a>&#65;&#x42;</a>", kDecl + "<a>AB</a>"},
    {"non-ASCII unchanged", "<a t=\"\xC3\xA9\xE2\x82\xAC\">\xF0\x9F\x98\x80 \xE4\xB8\xAD</a>",
     kDecl + "<a t=\"\xC3\xA9\xE2\x82\xAC\">\xF0\x9F\x98\x80 \xE4\xB8\xAD</a>"},
    {"xml:space default and preserve",
     "<g xml:space=\"default\">  a <t xml:space=\"preserve\"> b </t>\n</g>",
     kDecl + "<g xml:space=\"default\">a<t xml:space=\"preserve\"> b </t></g>"},
    {"xml:space letter case counts", "<g xml:space=\"Default\"> a </g>",
     kDecl + "<g xml:space=\"Default\"> a </g>"},
    {"xml:space value not trimmed", "<g xml:space=\" default\"> a </g>",
     kDecl + "<g xml:space=\" default\"> a </g>"},
    {"first xml:space decides", "<g xml:space=\"default\" xml:space=\"preserve\"> a </g>",
     kDecl + "<g xml:space=\"default\" xml:space=\"preserve\">a</g>"},
    {"unknown xml:space value inherits",
     "<g xml:space=\"default\"><h xml:space=\"odd\"> a </h></g>",
     kDecl + "<g xml:space=\"default\"><h xml:space=\"odd\">a</h></g>"},
    {"trimming removes Unicode white space",
     "<g xml:space=\"default\">\xC2\xA0\xE3\x80\x80 a\xE2\x80\xA8 b\xC2\x85\xE2\x80\x8A</g>",
     kDecl + "<g xml:space=\"default\">a\xE2\x80\xA8 b</g>"},
    {"trimming keeps siblings' setting", "<r><g xml:space=\"default\"> a </g> b <h> c </h></r>",
     kDecl + "<r><g xml:space=\"default\">a</g> b <h> c </h></r>"},
    {"second top-level element and text", "<a/>x<b/>", kDecl + "<a></a>x<b></b>"},
    {"deep end then text", "<r><a><b><c/></b></a>t</r>", kDecl + "<r><a><b><c></c></b></a>t</r>"},
    {"line feeds inside text kept", "<a>\n x \n</a>", kDecl + "<a>\n x \n</a>"},
    {"empty input", "", "", "xmltree: invalid XML document"},
    {"white space only", " \n\t ", "", "xmltree: invalid XML document"},
    {"declaration only", "<?xml version=\"1.0\"?>", "", "xmltree: invalid XML document"},
    {"comments only", "<!-- a --><!-- b -->", "", "xmltree: invalid XML document"},
    {"unclosed element", "<a>", "", "XML syntax error on line 1: unexpected EOF"},
};
// CaseNamer supplies the test names from the cases, and GoogleTest refuses two equal names in one
// suite, so rows of a table need distinct names.
INSTANTIATE_TEST_SUITE_P(Tree, ReadWriteTest, ::testing::ValuesIn(kTreeCases), CaseNamer{});

// An instruction's content is split at spaces alone, even inside quotes; each piece is then
// trimmed, cut at its first "=" and stripped of quotes at both ends of the value. So title="a b"
// becomes title="a, which gives a, and b", which has no "=" and is dropped. A line feed does not
// split: a="1", line feed, b="2" is one piece named a, whose inner quotes remain and are escaped.
// Output begins at the first processing instruction or element, so a comment or doctype survives
// before the root only if an instruction precedes it.
const Case kMarkupCases[] = {
    {"no declaration adds one", "<svg/>", kDecl + "<svg></svg>"},
    {"typical header kept",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!-- drawn by hand -->\n<svg/>",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!-- drawn by hand "
     "-->\n<svg></svg>"},
    {"declaration quotes and spacing normalised", "<?xml version='1.0'  encoding=\"UTF-8\" ?><r/>",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r></r>"},
    {"spaces around = drop the pseudo-attribute", "<?xml version = \"1.0\"?><r/>",
     "<?xml?><r></r>"},
    {"value with a space loses its second half", "<?pi title=\"a b\"?><r/>",
     "<?pi title=\"a\"?><r></r>"},
    {"content without = dropped", "<?job run now ?><r/>", "<?job?><r></r>"},
    {"quotes and = inside values stay", "<?pi a='x=y' b=\"it's\"?><r/>",
     "<?pi a=\"x=y\" b=\"it&#39;s\"?><r></r>"},
    {"pseudo-attribute with colon", "<?pi my:a=\"1\"?><r/>", "<?pi my:a=\"1\"?><r></r>"},
    {"leading = dropped, leading colon kept whole", "<?pi =x :a=1 b=\"\"'?><r/>",
     "<?pi :a=\"1\" b=\"\"?><r></r>"},
    {"line break does not split pieces", "<?pi a=\"1\"\nb=\"2\"?><r/>",
     "<?pi a=\"1&#34;\nb=&#34;2\"?><r></r>"},
    {"tab and no-break space trimmed from pieces", "<?pi \ta=1\xC2\xA0 b=2?><r/>",
     "<?pi a=\"1\" b=\"2\"?><r></r>"},
    {"processing instruction inside element", "<r><?p a=\"1\"?><b/></r>",
     kDecl + "<r><?p a=\"1\"?><b></b></r>"},
    {"processing instruction after end tag", "<r><a/><?p?><b/></r>",
     kDecl + "<r><a></a><?p?><b></b></r>"},
    {"processing instruction after root", "<r/><?p?>", kDecl + "<r></r><?p?>"},
    {"two instructions then nested content", "<?a?><?b?><r><c/>t</r>", "<?a?><?b?><r><c></c>t</r>"},
    {"comment before root without declaration dropped", "<!-- c -->\n<r/>", kDecl + "<r></r>"},
    {"comment before root after declaration kept", "<?xml version=\"1.0\"?>\n<!-- c -->\n<r/>",
     "<?xml version=\"1.0\"?>\n<!-- c -->\n<r></r>"},
    {"byte-order mark dropped, declaration kept", "\xEF\xBB\xBF<?xml version=\"1.0\"?><r/>",
     "<?xml version=\"1.0\"?><r></r>"},
    {"comment before declaration dropped", "<!-- c --><?xml version=\"1.0\"?><r/>",
     "<?xml version=\"1.0\"?><r></r>"},
    {"doctype before root dropped", "<!DOCTYPE r><r/>", kDecl + "<r></r>"},
    {"doctype after declaration kept", "<?xml version=\"1.0\"?><!DOCTYPE r><r/>",
     "<?xml version=\"1.0\"?><!DOCTYPE r><r></r>"},
    {"stylesheet instruction suppresses added declaration", "<?xml-stylesheet href=\"s.css\"?><r/>",
     "<?xml-stylesheet href=\"s.css\"?><r></r>"},
    {"CDATA after text", "<r>a<![CDATA[<b> & c]]></r>", kDecl + "<r>a<![CDATA[<b> & c]]></r>"},
    {"CDATA after tag", "<r><![CDATA[<b> & c]]></r>", kDecl + "<r><![CDATA[<b> & c]]></r>"},
    {"CDATA after CDATA", "<r><![CDATA[a]]><![CDATA[b]]></r>",
     kDecl + "<r><![CDATA[a]]><![CDATA[b]]></r>"},
    {"empty CDATA", "<r><![CDATA[]]></r>", kDecl + "<r><![CDATA[]]></r>"},
    {"CDATA white space survives trimming", "<r xml:space=\"default\"> a <![CDATA[  ]]> b </r>",
     kDecl + "<r xml:space=\"default\">a<![CDATA[  ]]>b</r>"},
    // Only the recorded bytes decide: text that begins with the marker is taken for a section.
    {"text beginning with the section marker", "<r>![CDATA[x</r>",
     kDecl + "<r><![CDATA[![CDATA[x]]></r>"},
    {"text with the marker later is text", "<r> ![CDATA[x</r>", kDecl + "<r> ![CDATA[x</r>"},
    {"comment content unchanged", "<r><!-- a < b & c --></r>", kDecl + "<r><!-- a < b & c --></r>"},
    {"empty comment", "<r><!----></r>", kDecl + "<r><!----></r>"},
    {"directive with quotes and nesting",
     "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"a>b\"> <!-- c > -->]><r/>",
     "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"a>b\">  ]><r></r>"},
    {"directive first byte taken as is", "<?p?><!\"x><r/>", "<?p?><!\"x><r></r>"},
    {"directive inside element", "<r><!x y></r>", kDecl + "<r><!x y></r>"},
    {"directive comment needs fresh terminator", "<?p?><!a <!--> x -->b><r/>",
     "<?p?><!a  b><r></r>"},
    {"control byte in instruction accepted", "<r><?p \x01 ?? ?></r>", kDecl + "<r><?p?></r>"},
};
// In the directive rows, a ">" inside quotes or nested angle brackets does not end the directive,
// but a quote as its very first byte opens nothing. A comment within is replaced by one space,
// which is why two spaces appear where the input had one beside the comment. The dashes that open
// a comment cannot also close it: <!--> is still open, and the comment runs on to the later -->.
INSTANTIATE_TEST_SUITE_P(Markup, ReadWriteTest, ::testing::ValuesIn(kMarkupCases), CaseNamer{});

}  // namespace
}  // namespace svgfill::testing

namespace svgfill::testing {
namespace {

// Line ends are normalised on the raw bytes, before references are expanded: CR LF turns into LF,
// yet &#13; followed by a line feed is written as CR LF. Case and kDecl are in reach here because
// a reopened unnamed namespace is the same one throughout a source file. The row with a NUL byte
// passes its length, 15, since a string built from a plain literal would stop at that byte.
const Case kTokenCases[] = {
    {"no space needed between attributes", "<a b=\"1\"c=\"2\"/>",
     kDecl + "<a b=\"1\" c=\"2\"></a>"},
    {"> and ]]> allowed in values", "<a b=\"x>y]]>z\"/>", kDecl + "<a b=\"x&gt;y]]&gt;z\"></a>"},
    {"lone > in character data", "<a>x > y</a>", kDecl + "<a>x &gt; y</a>"},
    {"CR LF in value becomes LF", "<a b=\"1\r\n2\r3\"/>", kDecl + "<a b=\"1\n2\n3\"></a>"},
    {"tab and LF in value stay", "<a b=\"1\t\n2\"/>", kDecl + "<a b=\"1\t\n2\"></a>"},
    {"&#13; gives a carriage return", "<a b=\"x&#13;\ny\">&#13;\n</a>",
     kDecl + "<a b=\"x\r\ny\">\r\n</a>"},
    {"CR LF in CDATA becomes LF", "<a><![CDATA[1\r\n2]]></a>", kDecl + "<a><![CDATA[1\n2]]></a>"},
    {"CDATA keeps references literal", "<a><![CDATA[&amp; &#65; < &]]></a>",
     kDecl + "<a><![CDATA[&amp; &#65; < &]]></a>"},
    {"surrogate reference gives U+FFFD", "<a>&#xD800;</a>", kDecl + "<a>\xEF\xBF\xBD</a>"},
    {"largest character", "<a>&#x10FFFF;&#1114111;</a>",
     kDecl + "<a>\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF</a>"},
    {"leading zeros in reference", "<a>&#x0000041;&#00066;</a>", kDecl + "<a>AB</a>"},
    {"five entities", "<a>&lt;&gt;&amp;&apos;&quot;</a>", kDecl + "<a>&lt;&gt;&amp;&#39;&#34;</a>"},
    {"NUL in comment kept", std::string("<a><!--\0--></a>", 15),
     kDecl + std::string("<a><!--\0--></a>", 15)},
    {"name characters of every class", "<a\xC2\xB7\xCC\x80-.9_b/>",
     kDecl + "<a\xC2\xB7\xCC\x80-.9_b></a\xC2\xB7\xCC\x80-.9_b>"},
    {"version 1.0 in apostrophes", "<?xml version='1.0'?><r/>", "<?xml version=\"1.0\"?><r></r>"},
    {"version with spaces around = not found", "<?xml version = \"2.0\"?><r/>", "<?xml?><r></r>"},
    {"target Xml is not tested", "<?Xml version=\"2.0\"?><r/>", "<?Xml version=\"2.0\"?><r></r>"},
    {"white space around end tag name", "<a></a \n\t>", kDecl + "<a></a>"},
    {"text and comments after the root", "<r/>t<!--c--><s/>", kDecl + "<r></r>t<!--c--><s></s>"},
    {"CR-only line ends normalised", "<a>1\r2\r\r3</a>", kDecl + "<a>1\n2\n\n3</a>"},
};
// Version 2.0 gets through in two of these rows for different reasons: with spaces around "=" no
// piece carries both name and value, so no version is found and <?xml?> is written, while Xml
// differs from xml in letter case and counts as another target.
INSTANTIATE_TEST_SUITE_P(Tokens, ReadWriteTest, ::testing::ValuesIn(kTokenCases), CaseNamer{});

// A name with enough input after it is taken in place by a block scan, which also finds whether
// it has bytes beyond ASCII and where its colons are: the rules are those of any other name. Each
// case stands inside a root element with a comment after it that keeps the block long enough; a
// repeated name comes from the reader's cache of recent names the second time.
std::string Error(const std::string& description) {
  // The line number is fixed at 1, so a case that uses this must have no line feed before the
  // place where reading fails.
  return "XML syntax error on line 1: " + description;
}

std::vector<Case> InPlaceNameCases() {
  // 71 bytes in all. The comment stands inside the root, so it is written back unchanged and has
  // to be added to the expected text as well.
  const std::string tail = "<!--" + std::string(64, ' ') + "-->";
  // The two long names differ only in length, the shorter being the start of the longer. A name
  // cut or matched one byte off would therefore come out as the other one and show in the written
  // tags.
  const std::string n31(31, 'n');
  const std::string n32(32, 'n');
  // Rows give only the markup inside the root; the loop below adds the rest. Literals are split
  // after \x97 where a "b" follows, because b is a hexadecimal digit and would be taken into the
  // escape. In the rows "after the first block" the deciding colon or byte comes after at least 16
  // bytes of the name: abcdefghijklmnopqr is 18 letters long. A name with two colons is rejected,
  // but a single one may come first or last.
  const Case parts[] = {
      {"beyond ASCII, no name character",
       "<a\xC3\x97"
       "b/>",
       "",
       Error("invalid XML name: a\xC3\x97"
             "b")},
      {"beyond ASCII after the first block", "<abcdefghijklmnopqr\xC3\x97/>", "",
       Error("invalid XML name: abcdefghijklmnopqr\xC3\x97")},
      {"letter beyond ASCII after the first block", "<abcdefghijklmnopqr\xC3\xA9/>",
       "<abcdefghijklmnopqr\xC3\xA9></abcdefghijklmnopqr\xC3\xA9>"},
      {"attribute beyond ASCII, no name character", "<a b\xC3\x97=\"1\"/>", "",
       Error("invalid XML name: b\xC3\x97")},
      {"digit first in a name of 31 bytes", "<1" + n31.substr(1) + "/>", "",
       Error("invalid XML name: 1" + n31.substr(1))},
      {"second colon after the first block", "<abcdefghijklmnop:q:r/>", "",
       Error("expected element name after <")},
      {"attribute with a second colon after the first block", "<a bcdefghijklmnopq:r:s=\"1\"/>", "",
       Error("expected attribute name in element")},
      {"colon after the first block", "<abcdefghijklmnopq:r xmlns:abcdefghijklmnopq=\"u\"/>",
       "<abcdefghijklmnopq:r xmlns:abcdefghijklmnopq=\"u\"></abcdefghijklmnopq:r>"},
      {"colons first and last", "<a :b=\"1\" c:=\"2\"/>", "<a :b=\"1\" c:=\"2\"></a>"},
      {"names of 31 and 32 bytes, twice",
       "<" + n31 + "/><" + n32 + "/><" + n31 + " " + n32 + "=\"1\"/><" + n32 + " " + n31 +
           "=\"2\"/>",
       "<" + n31 + "></" + n31 + "><" + n32 + "></" + n32 + "><" + n31 + " " + n32 + "=\"1\"></" +
           n31 + "><" + n32 + " " + n31 + "=\"2\"></" + n32 + ">"},
  };
  std::vector<Case> cases;
  for (const Case& c : parts) {
    const std::string input = "<r>" + c.input + tail + "</r>";
    // The error field alone decides what is expected. When it is filled, the expected text is
    // empty and the row's own output is ignored; otherwise the output gets the same root and tail
    // as the input, with the declaration in front.
    cases.push_back(
        {c.name, input, c.error.empty() ? kDecl + "<r>" + c.output + tail + "</r>" : "", c.error});
  }
  return cases;
}
// ValuesIn copies the cases, so the vector returned here need not outlive the call.
INSTANTIATE_TEST_SUITE_P(InPlace, ReadWriteTest, ::testing::ValuesIn(InPlaceNameCases()),
                         CaseNamer{});

// The tables of names begin with the known names and room for a small document's own, and
// grow past it; the tables by name id double from 128 entries on. On either side of those sizes
// (five names a count, with ids from 492 on), and far past them, every name (element,
// attribute, prefix, namespace) comes out as it went in, twice over, the second time from what
// the reader kept of the first.
TEST(ReadWriteNames, ManyDistinctNamesComeOutAsTheyWentIn) {
  // By the figures above, counts of 3, 4 and 5 add 15, 20 and 25 names. With ids from 492 on,
  // these stop short of 512, fill it exactly and go past it, 512 being a size that doubling from
  // 128 reaches.
  for (int count : {3, 4, 5, 25, 26, 27, 100, 101, 127, 128, 129, 257, 1000}) {
    std::string in = "<r>";
    std::string element;
    // The second round starts only after the first has brought in all the names, so each is looked
    // up again in tables that have already grown, not just after it was added.
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // For i = 0 this is <e0 a0="v" p0:b="w" xmlns:p0="urn:0"></e0>. The prefix is used before
        // the attribute that declares it, and the local name b is shared by all the elements, so
        // only the prefix sets those attributes apart.
        element = "<e" + n + " a" + n + "=\"v\" p" + n + ":b=\"w\" xmlns:p" + n + "=\"urn:" + n +
                  "\"></e" + n + ">";
        in += element;
      }
    }
    in += "</r>";
    // The input already has the writer's form, with double quotes and a separate end tag for empty
    // elements, so the expected text is the input with the declaration in front. Changes to the
    // element text above must keep to that form.
    ExpectOutcome({"many names", in, kDecl + in});
  }
}

}  // namespace
}  // namespace svgfill::testing
