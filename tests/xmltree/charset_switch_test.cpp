// Documents whose declaration names another encoding: when the reading switches, what the
// decoded text becomes, and what the recorded bytes still tell after the switch.
#include <gtest/gtest.h>

#include <string>

#include "read_write.h"

namespace svgfill::testing {
namespace {

using Case = DocumentCase;

class CharsetSwitchTest : public ::testing::TestWithParam<Case> {};

// A row gives a name, the input, the text expected when the tree is written out and, for a
// refusal, the error text; a refused row leaves the written text empty.
TEST_P(CharsetSwitchTest, ReadsDecodedText) {
  ExpectOutcome(GetParam());
}

// The label goes in as it is, without escaping, so rows can pass blanks or a line feed. It must
// not hold a double quote, which would end the value early.
std::string Declared(const std::string& encoding) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
}
// What the written declaration should say once the text has been decoded. It has to be defined
// before kCases, which copies it while the file's globals are initialized in order; the same holds
// for kPadding.
const std::string kUtf8Decl = Declared("UTF-8");

// Puts a zero high byte after each character, so "<r>" becomes 3C 00 72 00 3E 00. That is UTF-16
// only for ASCII input.
std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

const std::string kPadding(5000, ' ');  // pushes what follows past the first 4096-byte block

// Rows with UTF-16 keep the declaration itself in ASCII, because the switch takes effect right
// after its end. In the row with two declarations the byte E9 is decoded twice: first to C3 A9,
// then each of those bytes again, to C3 83 and C2 A9. The gbk and gb18030 rows share the bytes 81
// 30 81 30: the first yields a replacement character and a "0" twice, the second the single
// character U+0080. Expected strings are split before "0" since a hexadecimal escape would swallow
// the digit.
const Case kCases[] = {
    {"Latin-1 text decoded, declaration names UTF-8",
     Declared("ISO-8859-1") + "<t>\xE9\x80\x81</t>",
     kUtf8Decl + "<t>\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD</t>"},
    {"UTF-8 in any case does not switch", Declared("uTf-8") + "<t>\xE9</t>", "",
     "XML syntax error on line 1: invalid UTF-8"},
    {"utf8 switches to the UTF-8 decoder", Declared("utf8") + "<t>\xE9</t>",
     Declared("utf8") + "<t>\xEF\xBF\xBD</t>"},
    {"UTF-8 with a blank switches", Declared(" utf-8") + "<t>\xE9</t>",
     "<?xml version=\"1.0\" encoding=\"\"?><t>\xEF\xBF\xBD</t>"},
    {"unknown label", Declared("foo") + "<t/>", "",
     "xml: opening charset \"foo\": unsupported charset: \"foo\""},
    {"label of blanks", Declared("   ") + "<t/>", "",
     "xml: opening charset \"   \": unsupported charset: \"   \""},
    {"label with a line feed quoted with escapes", Declared("a\nb") + "<t/>", "",
     "xml: opening charset \"a\\nb\": unsupported charset: \"a\\nb\""},
    {"blanks around a label", "<?xml version=\"1.0\" encoding='  latin1 '?><t>\xE9</t>",
     kUtf8Decl + "<t>\xC3\xA9</t>"},
    {"empty label", Declared("") + "<t>\xC3\xA9</t>", Declared("") + "<t>\xC3\xA9</t>"},
    {"blanks around = hide the label", "<?xml version=\"1.0\" encoding = \"latin1\"?><t>\xE9</t>",
     "", "XML syntax error on line 1: invalid UTF-8"},
    {"label found inside a longer name", "<?xml version=\"1.0\" xencoding=\"latin1\"?><t>\xE9</t>",
     "<?xml version=\"1.0\" xencoding=\"latin1\"?><t>\xC3\xA9</t>"},
    {"replacement leaves no element", Declared("replacement") + "<t/>", "",
     "xmltree: invalid XML document"},
    {"iso-2022-kr is replacement", Declared("iso-2022-kr") + "<t/>", "",
     "xmltree: invalid XML document"},
    {"hz-gb-2312 is replacement", Declared("hz-gb-2312") + "<t/>", "",
     "xmltree: invalid XML document"},
    {"gbk has no four-byte sequences", Declared("gbk") + "<t>\x81\x30\x81\x30</t>",
     kUtf8Decl + "<t>\xEF\xBF\xBD"
                 "0\xEF\xBF\xBD"
                 "0</t>"},
    {"gb18030 four-byte sequence", Declared("gb18030") + "<t>\x81\x30\x81\x30</t>",
     kUtf8Decl + "<t>\xC2\x80</t>"},
    {"second declaration decodes again",
     Declared("windows-1252") + "<r>" + Declared("windows-1252") + "<t>\xE9</t></r>",
     kUtf8Decl + "<r>" + kUtf8Decl + "<t>\xC3\x83\xC2\xA9</t></r>"},
    {"CDATA and prefixes after the switch, past the first block",
     Declared("windows-1252") + "<svg xmlns:svg=\"S\" xmlns:p=\"P\">" + kPadding +
         "<![CDATA[\xE9<]]>x<![CDATA[y]]><svg:g p:a=\"\xE9\"/>t<svg:g/></svg>",
     kUtf8Decl + "<svg xmlns:svg=\"S\" xmlns:p=\"P\">" + kPadding +
         "<![CDATA[\xC3\xA9<]]>x<![CDATA[y]]><svg:g p:a=\"\xC3\xA9\"></svg:g>t<svg:g></svg:g></svg>"},
    {"lines counted in the decoded text", Declared("utf-16le") + Utf16Le("<r>\n\n&x;</r>"), "",
     "XML syntax error on line 3: invalid character entity &x;"},
    {"decoded control character refused",
     Declared("utf-16le") + Utf16Le("<r>") + std::string("\x01\0", 2) + Utf16Le("</r>"), "",
     "XML syntax error on line 1: illegal character code U+0001"},
};
INSTANTIATE_TEST_SUITE_P(Switch, CharsetSwitchTest, ::testing::ValuesIn(kCases), CaseNamer{});

// Each switch decodes all later text once more; past a bound the document is refused.
TEST(CharsetSwitch, SwitchesPerDocumentAreBounded) {
  // The root is left open so that both documents can grow from the same text: closed here it has
  // three switches and is read, with one more declaration it is refused. The bound is therefore
  // inclusive.
  std::string allowed = "<r>";
  for (int i = 0; i < 3; ++i) allowed += Declared("latin1");
  RoundTrip read = ReadAndWrite(allowed + "</r>");
  EXPECT_EQ(read.error, "");
  RoundTrip refused = ReadAndWrite(allowed + Declared("latin1") + "</r>");
  EXPECT_EQ(refused.error,
            "xml: opening charset \"latin1\": more than 3 switches of character set in one "
            "document");
}

TEST(CharsetSwitch, ReadErrorAfterTheSwitchArrivesUnchanged) {
  std::string input = Declared("windows-1252") + "<r>\xE9";
  // The source hands over the bytes and then this error. The element r is still open, so a reader
  // that took the failure for a plain end of input would report a syntax error instead.
  SplitSource source(input, {}, Error(ErrorKind::Read, "read x.svg: input/output error"));
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  // Kind and message are both compared, as decoding must neither wrap the source's error nor put a
  // line number before it.
  EXPECT_EQ(parsed.err.kind(), ErrorKind::Read);
  EXPECT_EQ(parsed.err.message(), "read x.svg: input/output error");
}

}  // namespace
}  // namespace svgfill::testing
