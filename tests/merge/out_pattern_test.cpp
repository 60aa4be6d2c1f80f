// The paths of --out: what a pattern gives for a row, and the values that may not stand in a
// path, so that nothing is written outside the pattern's folder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "out_pattern.h"
#include "read_write.h"

namespace svgfill::testing {
namespace {

using merge::OutPattern;

// The two length cases in kCases hold views into this string, so it has to outlive them and be
// defined before them: objects at this level are initialized in the order they are written.
const std::string kLong(300, 'x');
// A row's cells follow this order. The column "n" is here to clash with the row number's
// placeholder, and "a}b" to show that a placeholder ends at its first closing brace.
const std::vector<std::string_view> kColumns{"name", "photo@xlink:href", "n", "group", "a}b"};

// The cells are views, so what they point at must last as long as the table; here that is literals
// and kLong.
struct Case {
  const char* name;
  std::string pattern;
  std::uint64_t row;
  std::vector<std::string_view> cells;  // one per column of kColumns
  std::string path;                     // expected; empty when `error` is
  std::string error = {};
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class OutPatternTest : public ::testing::TestWithParam<Case> {};

TEST_P(OutPatternTest, ExpandsOrRefusesTheRow) {
  const Case& c = GetParam();
  OutPattern pattern;
  // The pattern has to parse, or expand() would have nothing to work on; patterns that do not
  // parse have a test of their own below.
  ASSERT_FALSE(OutPattern::Parse(c.pattern, kColumns, pattern));
  // The path starts out filled so that an expand() which appended to it, rather than replacing it,
  // would be caught.
  std::string path = "left over from the row before";
  Error err = pattern.expand(c.row, c.cells, path);
  EXPECT_EQ(err.message(), c.error);
  // After a refusal the content of the path is left unchecked, so these tests promise nothing
  // about it.
  if (c.error.empty()) {
    EXPECT_EQ(path, c.path);
  }
}

// The checks on "..", ".", empty and overlong names look at the finished name, not at one value:
// ".." alone is refused, "x.." passes, and "." followed by "." is refused in the name of the
// second column. The pattern's own "../" is allowed, as only values are held to these rules. A
// slash, a NUL byte or a dash at the start is refused in the value itself. A slug turns each run
// of other characters into one dash and drops those at the ends, so "O'Neil / " gives "O-Neil-"
// before the next word.
const Case kCases[] = {
    {"{n:03} pads the row number", "{n:03}-{n:05}.svg", 7, {"", "", "", "", ""}, "007-00007.svg"},
    {"{n:02} leaves a longer number whole", "{n:02}", 1234, {"", "", "", "", ""}, "1234"},
    {"a slug keeps letters and digits of any script",
     "{name:slug}.svg",
     1,
     {"  J\xc3\xa9r\xc3\xb4me O'Neil / \xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0 2!", "", "", "", ""},
     "J\xc3\xa9r\xc3\xb4me-O-Neil-\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0-2.svg"},
    {"a slug of nothing but signs makes an empty name",
     "out/{name:slug}",
     1,
     {"../", "", "", "", ""},
     "",
     "column \"name\": the value makes a name of the path empty: \"out/\""},
    {"a name of 255 bytes",
     "{name}",
     1,
     {std::string_view(kLong).substr(0, 255), "", "", "", ""},
     std::string(255, 'x')},
    {"a name of 256 bytes",
     "{name}",
     1,
     {std::string_view(kLong).substr(0, 256), "", "", "", ""},
     "",
     "column \"name\": the value makes a name of the path longer than 255 bytes: \"" +
         std::string(256, 'x') + "\""},
    {"row number", "out/{n}.svg", 7, {"", "", "", "", ""}, "out/7.svg"},
    {"{n} is the row number even with a column n", "{n}-{n}", 12, {"", "", "x", "", ""}, "12-12"},
    {"columns",
     "badges/{group}/{name}.svg",
     1,
     {"Ada Lovelace", "", "", "staff", ""},
     "badges/staff/Ada Lovelace.svg"},
    {"a column with an at sign",
     "{photo@xlink:href}.svg",
     1,
     {"", "a.png", "", "", ""},
     "a.png.svg"},
    {"doubled braces", "{{{n}}}.svg", 3, {"", "", "", "", ""}, "{3}.svg"},
    {"no placeholder", "one.svg", 5, {"x", "", "", "", ""}, "one.svg"},
    {"dots inside a name", "{name}.svg", 1, {"..a..", "", "", "", ""}, "..a...svg"},
    {"two dots beside text", "x{name}", 1, {"..", "", "", "", ""}, "x.."},
    {"the pattern's own parent folder", "../out/{name}", 1, {"a", "", "", "", ""}, "../out/a"},
    {"a leading dash later in a name", "n{name}", 1, {"x-y", "", "", "", ""}, "nx-y"},
    {"non-ASCII",
     "{name}.svg",
     1,
     {"J\xC3\xA9r\xC3\xB4me", "", "", "", ""},
     "J\xC3\xA9r\xC3\xB4me.svg"},
    {"a slash",
     "out/{name}.svg",
     4,
     {"../../etc/passwd", "", "", "", ""},
     "",
     "column \"name\": the value \"../../etc/passwd\" holds a \"/\", which a path of --out may not"},
    {"an absolute path",
     "{name}",
     4,
     {"/etc/passwd", "", "", "", ""},
     "",
     "column \"name\": the value \"/etc/passwd\" holds a \"/\", which a path of --out may not"},
    {"two dots",
     "out/{group}/x.svg",
     2,
     {"", "", "", "..", ""},
     "",
     "column \"group\": the value makes a name of the path \"..\": \"out/../x.svg\""},
    {"two dots made of two values",
     "out/{name}{group}",
     2,
     {".", "", "", ".", ""},
     "",
     "column \"group\": the value makes a name of the path \"..\": \"out/..\""},
    {"one dot",
     "out/{name}/x",
     2,
     {".", "", "", "", ""},
     "",
     "column \"name\": the value makes a name of the path \".\": \"out/./x\""},
    {"an empty name",
     "out/{group}/x.svg",
     2,
     {"", "", "", "", ""},
     "",
     "column \"group\": the value makes a name of the path empty: \"out//x.svg\""},
    {"an empty path",
     "{name}",
     2,
     {"", "", "", "", ""},
     "",
     "column \"name\": the value makes a name of the path empty: \"\""},
    {"a NUL byte",
     "{name}.svg",
     3,
     {std::string_view("a\0b", 3), "", "", "", ""},
     "",
     "column \"name\": the value \"a\\x00b\" holds a NUL byte, which a path of --out may not"},
    {"a leading dash",
     "{name}.svg",
     3,
     {"-rf", "", "", "", ""},
     "",
     "column \"name\": the value \"-rf\" begins with \"-\", which a path of --out may not"},
};
INSTANTIATE_TEST_SUITE_P(Rows, OutPatternTest, ::testing::ValuesIn(kCases), CaseNamer{});

// The pattern's own folder is what its text before the first placeholder names, up to the last
// "/" there; the position holds in every path it gives, whatever the braces written doubled.
TEST(OutPattern, FolderEndsAtTheLastSlashBeforeThePlaceholders) {
  // A null folder means there is no slash before the first placeholder; an empty one means the
  // slash is the first byte, as in "/{n}". In "out/x{n}/y/{name}.svg" the slashes after {n} do not
  // count. The last pattern shows why the position is one in the path: its slash stands at 9 in
  // the pattern but at 6 in "{a}/b{/4", where each doubled brace has become one.
  const std::pair<const char*, const char*> kFolders[] = {
      {"{n}.svg", nullptr},          {"x{n}/a.svg", nullptr},
      {"out/{n}.svg", "out"},        {"out/x{n}/y/{name}.svg", "out"},
      {"a/b/{group}/{name}", "a/b"}, {"/{n}", ""},
      {"out//{n}", "out/"},          {"out/all.svg", "out"},
      {"all.svg", nullptr},          {"{{a}}/b{{/{n}", "{a}/b{"},
  };
  for (const auto& [text, folder] : kFolders) {
    SCOPED_TRACE(text);
    OutPattern pattern;
    ASSERT_FALSE(OutPattern::Parse(text, kColumns, pattern));
    std::string path;
    // One row is enough, since the text before the first placeholder is the same for every row.
    ASSERT_FALSE(pattern.expand(4, std::vector<std::string_view>{"A", "", "", "g", ""}, path));
    if (folder == nullptr) {
      EXPECT_EQ(pattern.folderEnd(), std::string::npos);
    } else {
      // Stops here when there is no folder, because npos would index outside the path below.
      ASSERT_NE(pattern.folderEnd(), std::string::npos);
      EXPECT_EQ(path.substr(0, pattern.folderEnd()), folder);
      // The position is that of the slash itself, so the folder is the text before it; for
      // "out//{n}" that leaves "out/".
      EXPECT_EQ(path[pattern.folderEnd()], '/');
    }
  }
}

TEST(OutPattern, BadPatternsAreRefusedBeforeAnyRow) {
  // Column names are matched with their case, so {Name} does not find "name". In "{a}b}" the
  // placeholder ends at the first closing brace and asks for a column "a", although "a}b" exists;
  // that fault is reported rather than the brace left over.
  const std::pair<const char*, const char*> kBad[] = {
      {"out/{nope}.svg", "--out: the rows have no column \"nope\" for {nope}"},
      {"out/{Name}.svg", "--out: the rows have no column \"Name\" for {Name}"},
      {"out/{}.svg", "--out: an empty placeholder {} in \"out/{}.svg\""},
      {"out/{n.svg", "--out: a \"{\" that is not closed in \"out/{n.svg\" (write {{ for one)"},
      {"out/n}.svg",
       "--out: a \"}\" that closes no placeholder in \"out/n}.svg\" (write }} for one)"},
      {"{a}b}", "--out: the rows have no column \"a\" for {a}"},
  };
  for (const auto& [text, message] : kBad) {
    SCOPED_TRACE(text);
    OutPattern pattern;
    // No row is given, so each fault has to be found from the pattern and the column names alone.
    Error err = OutPattern::Parse(text, kColumns, pattern);
    EXPECT_EQ(err.kind(), ErrorKind::InvalidArgument);
    EXPECT_EQ(err.message(), message);
  }
}

}  // namespace
}  // namespace svgfill::testing
