// Every refusal of the tokenizer, with its exact text and line.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "read_write.h"
#include "read/tokenizer.h"

namespace svgfill::testing {
namespace {

// A refusal has no written text, so a row needs only the input and the error. The input is a
// std::string because some rows contain NUL bytes.
struct Case {
  const char* name;
  std::string input;
  std::string error;  // the whole error text
};

// Test names in listings show the case name rather than the bytes of the case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ErrorTest : public ::testing::TestWithParam<Case> {};

// The empty third member says that nothing is expected to be written.
TEST_P(ErrorTest, RefusesWithExactMessage) {
  const Case& c = GetParam();
  ExpectOutcome({c.name, c.input, "", c.error});
}

// Builds the text shared by syntax errors. Errors about the version carry no line, so their rows
// spell out the whole message.
std::string Line(int line, const std::string& description) {
  return "XML syntax error on line " + std::to_string(line) + ": " + description;
}

const Case kTagCases[] = {
    {"root never closed", "<a>\n<b></b>\n", Line(3, "unexpected EOF")},
    // The line feeds of short values are counted where such a value is read in one step: the
    // first value of a tag, and an attribute where the last element of the name had it.
    {"line feeds in short values", "<r><a b=\"1\n2\" c='3\n4'/>\n<a b=\"5\n6\" c='7\n8' d/></r>",
     Line(6, "attribute name without = in element")},
    {"end tag names another element", "<a>\n</b\n>", Line(3, "element <a> closed by </b>")},
    {"end tag with another prefix", "<p:a xmlns:p=\"u\"></q:a>",
     Line(1, "element <a> in space p closed by </a> in space q")},
    {"end tag without the prefix", "<p:a xmlns:p=\"u\"></a>",
     Line(1, "element <a> in space p closed by </a> in space \"\"")},
    {"end tag with a prefix the start lacked", "<a></p:a>",
     Line(1, "element <a> in space  closed by </a> in space p")},
    // An end tag is compared with the open element's name in place; these differ only after it.
    {"end tag name longer than the open one", "<ab>\n</abc>",
     Line(2, "element <ab> closed by </abc>")},
    {"end tag name shorter than the open one", "<abc></ab>",
     Line(1, "element <abc> closed by </ab>")},
    {"end tag adds a prefix to the open name", "<a xmlns:a=\"u\"></a:a>",
     Line(1, "element <a> in space  closed by </a> in space a")},
    {"end tag with nothing open", "<a></a></a>", Line(1, "unexpected end element </a>")},
    {"prefixed end tag with nothing open", "</p:a>", Line(1, "unexpected end element </a>")},
    {"bytes after end tag name", "<a></a x>", Line(1, "invalid characters between </a and >")},
    {"no name after </", "<a></ a>", Line(1, "expected element name after </")},
    {"two colons after </", "<a></a:b:c>", Line(1, "expected element name after </")},
    {"bad end tag name", "<a></1a>", Line(1, "invalid XML name: 1a")},
    {"attribute without value", "<a b>", Line(1, "attribute name without = in element")},
    {"unquoted value", "<a b=c>", Line(1, "unquoted or missing attribute value in element")},
    {"less-than inside value", "<a b=\"x<y\">", Line(1, "unescaped < inside quoted string")},
    {"name starting with a digit", "<1a/>", Line(1, "invalid XML name: 1a")},
    {"space after <", "< a/>", Line(1, "expected element name after <")},
    {"line feed after < counts back", "<\na/>", Line(1, "expected element name after <")},
    {"two colons in element name", "<a:b:c/>", Line(1, "expected element name after <")},
    {"slash not before >", "<a/ >", Line(1, "expected /> in element")},
    {"attribute name missing", "<a =\"1\">", Line(1, "expected attribute name in element")},
    {"two colons in attribute name", "<a b:c:d=\"1\">",
     Line(1, "expected attribute name in element")},
    {"bad attribute name", "<a 1b=\"x\"/>", Line(1, "invalid XML name: 1b")},
    {"no target after <?", "<? x?>", Line(1, "expected target name after <?")},
    {"bad target", "<?1x?>", Line(1, "invalid XML name: 1x")},
    {"Latin-1 byte in element name", "<\xE9/>", Line(1, "invalid XML name: \xE9")},
    {"Extender cannot begin a name",
     "<\xC2\xB7"
     "a/>",
     Line(1,
          "invalid XML name: \xC2\xB7"
          "a")},
    {"no name character above U+FFFF", "<a\xF0\x90\x80\x80/>",
     Line(1, "invalid XML name: a\xF0\x90\x80\x80")},
    {"UTF-16 little-endian without byte-order mark", std::string("<\0r\0/\0>\0", 8),
     Line(1, "expected element name after <")},
};
INSTANTIATE_TEST_SUITE_P(Tags, ErrorTest, ::testing::ValuesIn(kTagCases), CaseNamer{});

// In "--->" the first two hyphens already form the forbidden pair, since the byte after them is
// not >. Input that ends inside CDATA has a message of its own, unlike the other ends of input.
// The version is checked in every declaration, even one after the root, and is quoted with escapes
// so that a control character in it stays readable in the message.
const Case kMarkupCases[] = {
    {"two hyphens inside comment", "<!-- a -- b -->",
     Line(1, "invalid sequence \"--\" not allowed in comments")},
    {"hyphen before comment end", "<!-- a --->",
     Line(1, "invalid sequence \"--\" not allowed in comments")},
    {"<!- without second hyphen", "<!-x>", Line(1, "invalid sequence <!- not part of <!--")},
    {"<![ without CDATA[", "<![INCLUDE[", Line(1, "invalid <![ sequence")},
    {"<![ in lower case", "<r><![cdata[x]]></r>", Line(1, "invalid <![ sequence")},
    {"EOF in CDATA", "<a><![CDATA[x\n", Line(2, "unexpected EOF in CDATA section")},
    {"unsupported version", "<?xml version=\"1.1\"?><r/>",
     "xml: unsupported version \"1.1\"; only version 1.0 is supported"},
    {"version quoted with escapes", "<?xml version='a\"b\\c\x01'?><r/>",
     "xml: unsupported version \"a\\\"b\\\\c\\x01\"; only version 1.0 is supported"},
    {"second declaration after root", "<r/><?xml version=\"2.0\"?>",
     "xml: unsupported version \"2.0\"; only version 1.0 is supported"},
};
INSTANTIATE_TEST_SUITE_P(Markup, ErrorTest, ::testing::ValuesIn(kMarkupCases), CaseNamer{});

const Case kTextCases[] = {
    {"]]> in character data", "<a>x]]></a>", Line(1, "unescaped ]]> not in CDATA section")},
    {"upper-case X in hexadecimal reference", "<a>&#X41;</a>",
     Line(1, "invalid character entity &# (no semicolon)")},
    {"empty decimal reference", "<a>&#;</a>", Line(1, "invalid character entity &#;")},
    {"empty hexadecimal reference", "<a>&#x;</a>", Line(1, "invalid character entity &#x;")},
    {"unknown entity", "<a>&nbsp;</a>", Line(1, "invalid character entity &nbsp;")},
    {"entity without semicolon", "<a>&amp</a>",
     Line(1, "invalid character entity &amp (no semicolon)")},
    {"ampersand and space", "<a>& </a>", Line(1, "invalid character entity & (no semicolon)")},
    {"ampersand and semicolon", "<a>&;</a>", Line(1, "invalid character entity &;")},
    {"reference above U+10FFFF", "<a>&#x110000;</a>",
     Line(1, "invalid character entity &#x110000;")},
    {"reference too large for 64 bits", "<a>&#99999999999999999999999;</a>",
     Line(1, "invalid character entity &#99999999999999999999999;")},
    {"reference to U+0000", "<a>&#0;</a>", Line(1, "illegal character code U+0000")},
    {"entity of the document type",
     "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
     Line(1, "invalid character entity &e;")},
    {"reference in value", "<a b=\"&x;\"/>", Line(1, "invalid character entity &x;")},
    {"reference line is its last byte", "<a>&amp\n</a>",
     Line(1, "invalid character entity &amp (no semicolon)")},
    {"NUL in character data", std::string("<a>\0</a>", 8),
     Line(1, "illegal character code U+0000")},
    {"Latin-1 byte in character data", "<a>caf\xE9\n\n</a>", Line(3, "invalid UTF-8")},
    {"Latin-1 byte in value", "<a b=\"\xE9\"/>", Line(1, "invalid UTF-8")},
    {"truncated sequence in CDATA", "<a><![CDATA[\xE2\x82]]></a>", Line(1, "invalid UTF-8")},
    {"encoded surrogate", "<a>\xED\xA0\x80</a>", Line(1, "invalid UTF-8")},
    {"overlong form", "<a>\xC0\xAF</a>", Line(1, "invalid UTF-8")},
    {"byte F5", "<a>\xF5\x80\x80\x80</a>", Line(1, "invalid UTF-8")},
    {"U+FFFE", "<a>\xEF\xBF\xBE</a>", Line(1, "illegal character code U+FFFE")},
    {"control character in value", "<a b=\"\x01\"/>", Line(1, "illegal character code U+0001")},
    {"first offending character decides", "<a>\x01\xE9</a>",
     Line(1, "illegal character code U+0001")},
    {"UTF-16 with byte-order mark", std::string("\xFF\xFE<\0r\0/\0>\0", 10),
     Line(1, "invalid UTF-8")},
    {"carriage returns do not count", "<a>\r\r<b>&x;</b></a>",
     Line(1, "invalid character entity &x;")},
    {"CR LF counts once", "<a>\r\n\r\n&x;</a>", Line(3, "invalid character entity &x;")},
    {"line feeds in a document type count",
     "<?xml version=\"1.0\"?><!DOCTYPE r [\n<!ENTITY e \"a\nb\">\n<!-- c\n -->]>\n<r>&e;</r>",
     Line(6, "invalid character entity &e;")},
};
INSTANTIATE_TEST_SUITE_P(Text, ErrorTest, ::testing::ValuesIn(kTextCases), CaseNamer{});

// The line is one more than the number of line feeds read before the input ended. "<![CDA" could
// still become a CDATA section, so it is an unexpected end and not an invalid sequence. In the
// directive with quotes, neither the > nor the single quote inside the double quotes ends
// anything.
const Case kEndOfInputCases[] = {
    {"in start tag", "<a", Line(1, "unexpected EOF")},
    {"after <", "<", Line(1, "unexpected EOF")},
    {"in attribute value", "<a b=\"1\n", Line(2, "unexpected EOF")},
    {"after attribute name", "<a b", Line(1, "unexpected EOF")},
    {"in end tag", "<a></a", Line(1, "unexpected EOF")},
    {"in comment", "<!-- x\n", Line(2, "unexpected EOF")},
    {"in processing instruction", "<?p x", Line(1, "unexpected EOF")},
    {"in directive", "<!DOCTYPE x", Line(1, "unexpected EOF")},
    {"in quotes of a directive", "<!DOCTYPE x \"a>\n'", Line(2, "unexpected EOF")},
    {"in reference", "<a>&am", Line(1, "unexpected EOF")},
    {"in numeric reference", "<a>&#12", Line(1, "unexpected EOF")},
    {"after <!", "<!", Line(1, "unexpected EOF")},
    {"in <![", "<![CDA", Line(1, "unexpected EOF")},
    {"between tokens with element open", "<a><b/>text", Line(1, "unexpected EOF")},
};
INSTANTIATE_TEST_SUITE_P(EndOfInput, ErrorTest, ::testing::ValuesIn(kEndOfInputCases), CaseNamer{});

// Where an error stands: the bytes taken up to and with the byte at which it was found, as its
// line counts them; after a switch of character set, the decoded bytes. The same through every
// feeding.
struct OffsetCase {
  const char* name;
  std::string input;
  long long offset;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of OffsetCase.
void PrintTo(const OffsetCase& c, std::ostream* os) {
  *os << c.name;
}

// A fixture of its own, because a parameterized fixture is bound to one parameter type and
// ErrorTest takes Case.
class ErrorOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(ErrorOffsetTest, StandsWhereTheErrorWasFound) {
  const OffsetCase& c = GetParam();
  // The empty list feeds the input whole; the others cut it as each feeding does for this length.
  // The offset must come out the same, so it cannot depend on where a read happened to end.
  std::vector<std::vector<std::size_t>> cuts = {{}};
  for (const Feeding& feeding : AllFeedings()) cuts.push_back(feeding.cuts(c.input.size()));
  for (const std::vector<std::size_t>& cut : cuts) {
    SplitSource source(c.input, cut);
    xmltree::ParseResult parsed = xmltree::ParseDocument(source);
    // Without an error there is no offset to compare, so the test stops here.
    ASSERT_TRUE(parsed.err);
    EXPECT_EQ(parsed.err.offset(), c.offset) << parsed.err.message();
  }
}

// Offsets count bytes from the start of the input, including the byte at which the error was
// found. In "<a>&#0;</a>" the tag has 3 bytes and the reference 4, giving 7. In "<r><p:a/></r>"
// the tags take 3 and 6, giving 9. The last row adds a declaration of 39 bytes, 3 for the tag, 2
// for E9 once decoded to UTF-8, and 3 for the reference, 47 in all; counting raw input bytes would
// give 46.
const OffsetCase kOffsetCases[] = {
    {"end tag's closing byte", "<a>\n</b>", 8},
    {"the byte where = should be", "<a b>", 5},
    {"no name after <: the < itself", "< a/>", 1},
    {"refused text ends before the <", "<a>&#0;</a>", 7},
    {"unexpected end of input", "<a>\n", 4},
    {"an element in an undeclared namespace: its tag's end", "<r><p:a/></r>", 9},
    {"no element at all: the end", "<!-- c -->", 10},
    {"version: the declaration's end", "<?xml version=\"1.1\"?><a/>", 21},
    {"decoded bytes after a switch", "<?xml version=\"1.0\" encoding=\"latin1\"?><a>\xE9&b;</a>",
     39 + 3 + 2 + 3},
};
INSTANTIATE_TEST_SUITE_P(Offsets, ErrorOffsetTest, ::testing::ValuesIn(kOffsetCases), CaseNamer{});

// A refused text is read on to find an error after the refusal that is reported first (here a
// bad reference), but only so far: then the refusal is reported where the reading stands.
TEST(RefusedTextTest, IsReadOnOnlySoFarPastTheRefusal) {
  // Taken from the tokenizer, so the two sides below move with the bound when it changes.
  constexpr std::size_t kBound = xmltree::XmlTokenizer::kMaxRefusedText;
  struct Side {
    std::size_t after;  // bytes between the refused character and the reference
    const char* error;
  };
  // With exactly kBound bytes in between, the reference is still reached and its error is the one
  // reported. One byte more and the reading stops first, leaving the refusal of U+0001.
  for (const Side side :
       {Side{kBound, "XML syntax error on line 1: invalid character entity &b;"},
        Side{kBound + 1, "XML syntax error on line 1: illegal character code U+0001"}}) {
    std::string input = "<a>\x01";
    input.append(side.after, 'x');
    input += "&b;</a>";
    // The second feeding uses pieces of 4097 bytes, so their ends drift against a 4096-byte block
    // and the bound is met in the middle of a piece as well.
    for (const std::vector<std::size_t>& cuts :
         {std::vector<std::size_t>{}, EveryNBytes(input.size(), 4097)}) {
      EXPECT_EQ(ReadAndWriteOnce(input, cuts).error, side.error) << side.after;
    }
  }
}

// Input that never ends, as a device gives it: a refused text ends the reading.
TEST(RefusedTextTest, EndlessInputEnds) {
  // Gives "<a>" followed by zero bytes without end. The zeros are characters XML forbids, so the
  // text is refused at its first byte, and no < ever comes to finish it.
  class Endless final : public ByteSource {
   public:
    ReadResult read(std::span<unsigned char> buffer) override {
      // The whole buffer is cleared first, then the tag is laid over its beginning on the first
      // call only. That first buffer must have room for three bytes.
      std::memset(buffer.data(), 0, buffer.size());
      if (!started_) std::memcpy(buffer.data(), "<a>", 3);
      started_ = true;
      // Each call claims a full buffer, with neither an end nor an error, so the source itself
      // gives the reader no reason to stop.
      return {buffer.size(), false, {}};
    }

   private:
    bool started_ = false;
  } endless;
  // The call returns only because the tokenizer limits how far it reads past a refusal. If that
  // limit were lost, this test would hang or run out of memory rather than fail an expectation.
  const xmltree::ParseResult parsed = xmltree::ParseDocument(endless);
  EXPECT_EQ(parsed.err.message(), "XML syntax error on line 1: illegal character code U+0000");
}

}  // namespace
}  // namespace svgfill::testing
