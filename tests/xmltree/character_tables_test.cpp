// The generated character tables at the ends of their ranges, and the quoting built on them.
#include <gtest/gtest.h>

#include <string>

#include "svgfill/xmltree/names.h"
#include "text/text_check.h"
#include "text/unicode_tables.h"

namespace svgfill::testing {
namespace {

// One code point with the answers expected of the two name tests. Each row that may begin a name
// may also stand later in one, so the rows with only the second flag set are what tells the two
// tables apart.
struct NameRow {
  char32_t c;
  bool start;  // may begin a name
  bool name;   // may stand later in a name
};

// Most rows stand in pairs across a boundary: U+02C1 is accepted and U+02C2 refused, U+9FA5
// accepted and U+9FA6 refused. A table range one too long or too short fails here. The expected
// answers follow the older XML 1.0 character classes, so U+0132 and U+10000 are refused, though
// the fifth edition admits both.
TEST(NameCharacters, RangeEnds) {
  const NameRow rows[] = {
      {0x40, false, false},   {0x41, true, true},      {0x5A, true, true},
      {0x5B, false, false},   {'_', true, true},       {':', true, true},
      {'-', false, true},     {'.', false, true},      {'0', false, true},
      {0xB7, false, true},    {0xC0, true, true},      {0xD7, false, false},
      {0x131, true, true},    {0x132, false, false},   {0x134, true, true},
      {0x2BB, true, true},    {0x2C1, true, true},     {0x2C2, false, false},
      {0x300, false, true},   {0x345, false, true},    {0x346, false, false},
      {0x660, false, true},   {0x669, false, true},    {0x66A, false, false},
      {0xE46, false, true},   {0x3005, false, true},   {0x3007, true, true},
      {0x3021, true, true},   {0x3029, true, true},    {0x302A, false, true},
      {0x4E00, true, true},   {0x9FA5, true, true},    {0x9FA6, false, false},
      {0xAC00, true, true},   {0xD7A3, true, true},    {0xD7A4, false, false},
      {0xFFFD, false, false}, {0x10000, false, false}, {0x1F600, false, false},
  };
  for (const NameRow& row : rows) {
    // The cast makes a failure show the code point as a number.
    SCOPED_TRACE(static_cast<unsigned>(row.c));
    EXPECT_EQ(xmltree::IsXmlNameStartChar(row.c), row.start);
    EXPECT_EQ(xmltree::IsXmlNameChar(row.c), row.name);
  }
}

TEST(NameCharacters, NamesAreTestedAsUtf8) {
  // The bytes C2 B7 and CC 80 are U+00B7 and U+0300, which may follow a first character but not be
  // one.
  EXPECT_TRUE(xmltree::IsXmlName("a\xC2\xB7\xCC\x80-.9_:b"));
  EXPECT_TRUE(xmltree::IsXmlName("\xE4\xB8\xAD\xE6\x96\x87"));
  EXPECT_FALSE(xmltree::IsXmlName(""));
  EXPECT_FALSE(xmltree::IsXmlName("-a"));
  EXPECT_FALSE(xmltree::IsXmlName("a\xE9"));          // not UTF-8
  EXPECT_FALSE(xmltree::IsXmlName("a\xED\xA0\x80"));  // an encoded surrogate
  EXPECT_FALSE(xmltree::IsXmlName("a\xC1\x81"));      // an overlong form
}

TEST(WhiteSpace, TheWholeProperty) {
  const char32_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,
                             0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : spaces) {
    EXPECT_TRUE(xmltree::IsWhiteSpace(c)) << static_cast<unsigned>(c);
  }
  // Neighbours of the ranges above, with U+180E, U+200B and U+FEFF, which look like blanks but
  // lack the property.
  const char32_t others[] = {0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x180E, 0x200B, 0xFEFF, 0x3001};
  for (char32_t c : others) {
    EXPECT_FALSE(xmltree::IsWhiteSpace(c)) << static_cast<unsigned>(c);
  }
}

TEST(QuoteString, EscapesWhatIsNotPrintable) {
  const std::pair<std::string, std::string> rows[] = {
      {"", "\"\""},
      {"latin1", "\"latin1\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\n\r\a\b\f\v", "\"\\t\\n\\r\\a\\b\\f\\v\""},
      {std::string("\0\x1F\x7F", 3), "\"\\x00\\x1f\\x7f\""},
      {"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80",
       "\"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\""},
      {"\xE9", "\"\\xe9\""},
      {"\xC2\x85\xC2\xAD", "\"\\u0085\\u00ad\""},
      {"\xE2\x80\xA8\xEE\x80\x80", "\"\\u2028\\ue000\""},
      {"\xF4\x8F\xBF\xBF", "\"\\U0010ffff\""},
      {"  ", "\"  \""},
  };
  for (const auto& [text, quoted] : rows) {
    EXPECT_EQ(xmltree::QuoteString(text), quoted);
  }
}

TEST(TrimWhiteSpace, BothEndsOnly) {
  // U+00A0 in front and U+2029 behind are trimmed like ASCII blanks, while U+3000 between the
  // letters stays.
  EXPECT_EQ(xmltree::TrimWhiteSpace(" \t\xC2\xA0 a \xE3\x80\x80 b\xE2\x80\xA9\n"),
            "a \xE3\x80\x80 b");
  EXPECT_EQ(xmltree::TrimWhiteSpace("\xE3\x80\x80"), "");
  EXPECT_EQ(xmltree::TrimWhiteSpace(" \xE9 "), "\xE9");  // a byte that is not UTF-8 stops trimming
}

}  // namespace
}  // namespace svgfill::testing
