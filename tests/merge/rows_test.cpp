// The rows as read: the delimiter found from the header line, the encodings and their faults
// across the reader's 64 KiB blocks, and JSON rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_rows.h"
#include "row_table.h"
#include "sources.h"

namespace svgfill::testing {
namespace {

using merge::RowTable;

// The table is worth reading only when err is unset, so the tests assert that first wherever they
// expect rows.
struct Read {
  RowTable table;
  Error err;
};

// The path stands both for the file and for the name in messages. The source ends with this
// function, and often the text soon after it, so the table has to hold its cells itself.
Read ReadText(const std::string& text, const std::string& path, merge::RowOptions options = {},
              std::vector<std::size_t> cuts = {}) {
  SplitSource source(text, std::move(cuts));
  Read r;
  r.err = merge::ReadRows(source, path, path, options, r.table);
  return r;
}

// Commas inside quotes do not count, so "x,y";z is split at the semicolon. Where two candidates
// appear the more frequent wins: a,b;c;d has one comma and two semicolons, which gives 3 columns.
// With no candidate the delimiter is a comma.
TEST(Rows, TheDelimiterIsFoundFromTheHeaderLine) {
  struct Case {
    std::string text;
    char delimiter;
    std::size_t columns;
  } cases[] = {{"a,b\n1,2\n", ',', 2},         {"a;b;c\n1;2;3\n", ';', 3},
               {"a\tb\n1\t2\n", '\t', 2},      {"a|b\n1|2\n", '|', 2},
               {"\"x,y\";z\n1;2\n", ';', 2},   {"a\n1\n", ',', 1},
               {"a,b;c;d\n1,2;3;4\n", ';', 3}, {"a;b,c,d\n", ',', 3}};
  for (const Case& c : cases) {
    // The cuts fall inside the header line, so the delimiter cannot be judged from the first piece
    // alone.
    Read r = ReadText(c.text, "rows.csv", {}, {1, 2});
    ASSERT_FALSE(r.err) << r.err.message();
    EXPECT_EQ(r.table.delimiter, c.delimiter) << c.text;
    EXPECT_EQ(r.table.columns.size(), c.columns) << c.text;
  }
}

TEST(Rows, AHeaderLongerThanTheBufferTakesItsDelimiterFromWhatFits) {
  // Each name carries the length of the header so far (a, a1, a4, a7, a10), so no two columns are
  // the same. The line end comes after 70000 bytes, beyond the 65536 of one block.
  std::string header = "a";
  while (header.size() < 70000) header += ";a" + std::to_string(header.size());
  Read r = ReadText(header + "\n", "rows.csv");
  ASSERT_FALSE(r.err) << r.err.message();
  EXPECT_EQ(r.table.delimiter, ';');
}

TEST(Rows, Utf8SequencesAcrossTheBlocksAndTheFirstInvalidByte) {
  // A two-byte sequence on either side of the reader's 64 KiB block, and at its edge.
  for (std::size_t pad : {65534u, 65535u, 65536u}) {
    // "name\n" is 5 bytes, so the sequence starts at offset pad. At 65535 its first byte is the
    // last of one block and its second the first of the next.
    std::string text = "name\n" + std::string(pad - 5, 'x') + "\xc3\xa9\n";
    Read r = ReadText(text, "rows.csv");
    ASSERT_FALSE(r.err) << pad << ": " << r.err.message();
    EXPECT_EQ(r.table.cell(1, 0).substr(pad - 5), "\xc3\xa9");
    std::string bad = "name\nA\n" + std::string(pad - 7, 'x') + "\xe9\n";
    r = ReadText(bad, "rows.csv");
    EXPECT_EQ(r.err.message(), "rows.csv: row 2 (line 3): byte " + std::to_string(pad + 1) +
                                   ": \"\\xe9\" is not UTF-8 (a file saved in another encoding "
                                   "needs it named, as in --rows-encoding windows-1252)");
  }
  // The byte named is the 6th, where the unfinished sequence starts.
  Read cut = ReadText("name\n\xc3", "rows.csv");
  EXPECT_EQ(cut.err.message(),
            "rows.csv: row 1 (line 2): byte 6: the file ends inside a UTF-8 sequence");
}

TEST(Rows, OtherEncodingsAreDecodedPieceByPiece) {
  std::string text = "name\n";
  for (int i = 0; i < 40000; ++i) text += "\xe9";  // more than one block of windows-1252
  text += "\n";
  // The first cuts fall at the start of the run of \xe9, just after the 5 bytes of the header
  // line.
  Read r = ReadText(text, "rows.csv", {{}, std::string("windows-1252")}, {6, 7, 4097});
  ASSERT_FALSE(r.err) << r.err.message();
  EXPECT_EQ(r.table.encoding, "windows-1252");
  // Each \xe9 becomes two bytes of UTF-8, so 40000 bytes read give 80000 in the cell.
  EXPECT_EQ(r.table.cell(1, 0).size(), 80000u);
  // The fault is placed by the bytes of the file, not by the decoded text: 7 bytes, then the valid
  // pair \x82\xa0, then \x81 as the 10th. The line feed is shown with it because it was tried as
  // the second byte of the pair.
  Read sjis = ReadText("name\nA\n\x82\xa0\x81\n", "rows.csv", {{}, std::string("shift_jis")});
  EXPECT_EQ(sjis.err.message(),
            "rows.csv: row 2 (line 3): byte 10: \"\\x81\\n\" is not valid shift_jis");
}

TEST(Rows, JsonValuesAndItsFaults) {
  if (!merge::JsonRowsAvailable()) GTEST_SKIP() << "built without simdjson (SVGFILL_JSON=OFF)";
  Read r = ReadText(R"([{"a": "x\n\u00e9", "b": -1.5e3, "c": false, "d": null}])", "p.json");
  ASSERT_FALSE(r.err) << r.err.message();
  EXPECT_EQ(r.table.columns, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(r.table.cell(1, 0), "x\n\xc3\xa9");
  EXPECT_EQ(r.table.cell(1, 1), "-1.5e3");
  EXPECT_EQ(r.table.cell(1, 2), "false");
  EXPECT_EQ(r.table.cell(1, 3), "");
  // Byte 8 is the opening bracket of the inner array, counted from 1.
  EXPECT_EQ(ReadText(R"([{"a": [1]}])", "p.json").err.message(),
            "p.json: row 1 (byte 8): the value of \"a\" is an array; a cell takes a string, a "
            "number, true, false or null");
  // For this fault and the next, the byte is that of the closing brace of the object at fault.
  EXPECT_EQ(ReadText(R"([{"a": 1, "a": 2}])", "p.json").err.message(),
            "p.json: row 1 (byte 17): the key \"a\" twice in one object");
  EXPECT_EQ(ReadText("[{\"a\": 1}, {\"b\": 2}]", "p.json").err.message(),
            "p.json: row 2 (byte 19): the key \"b\", which row 1 does not have");
  // The text after the colon is the JSON library's own, so this expectation depends on its
  // wording.
  EXPECT_EQ(ReadText("[{\"a\": 1}] x", "p.json").err.message(),
            "p.json: byte 1: JSON error: JSON document ended early in the middle of an object or "
            "array.");
  // An empty array is a table without rows.
  EXPECT_EQ(ReadText("[]", "p.json").table.rowCount(), 0u);
}

}  // namespace
}  // namespace svgfill::testing
