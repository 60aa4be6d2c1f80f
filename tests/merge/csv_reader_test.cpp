// Reading rows of comma-separated values: what each input gives, fed whole and in pieces, and
// what is refused, on which line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "read_write.h"
#include "sources.h"

namespace svgfill::testing {
namespace {

using merge::CsvLimits;
using merge::CsvReader;
using Records = std::vector<std::vector<std::string>>;

// What one whole read gave. The records taken before a failure are kept beside its message, so a
// test can check both; an empty error means the reader reached the end.
struct Outcome {
  Records records;
  std::vector<long long> lines;  // where each record began
  std::string error;
};

// Calls next() until it answers End or Failed, keeping a record and its line for each other
// answer. The cuts go to the source, which lets one text be fed in different pieces; with none
// given the call is the plain read the others are compared with.
Outcome ReadAll(std::string_view csv, std::vector<std::size_t> cuts = {}, CsvLimits limits = {}) {
  SplitSource source(csv, std::move(cuts));
  CsvReader reader(source, "rows.csv", limits);
  Outcome out;
  for (;;) {
    CsvReader::Status status = reader.next();
    if (status == CsvReader::Status::End) break;
    if (status == CsvReader::Status::Failed) {
      out.error = reader.error().message();
      // A failed reader stays failed.
      EXPECT_EQ(reader.next(), CsvReader::Status::Failed);
      break;
    }
    // Each cell is copied into a string of its own before next() is called again, so the records
    // stay good whatever the reader does with its cells afterwards.
    out.records.emplace_back(reader.cells().begin(), reader.cells().end());
    out.lines.push_back(reader.line());
  }
  return out;
}

// The error has a default so that an input which reads to its end can leave it out. A refused
// input still lists the complete records that come before the fault.
struct Case {
  const char* name;
  std::string csv;
  Records records;
  std::string error = {};  // the whole message, after the records read before it
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class CsvReaderTest : public ::testing::TestWithParam<Case> {};

// The whole read is checked against the table, and every other feeding against the whole read, so
// a difference under a feeding points at state lost between two pieces. The lines are not compared
// here.
TEST_P(CsvReaderTest, ReadsTheRecordsHoweverTheBytesArrive) {
  const Case& c = GetParam();
  Outcome whole = ReadAll(c.csv);
  EXPECT_EQ(whole.records, c.records);
  EXPECT_EQ(whole.error, c.error);
  for (const Feeding& feeding : AllFeedings()) {
    Outcome other = ReadAll(c.csv, feeding.cuts(c.csv.size()));
    EXPECT_EQ(other.records, whole.records) << "fed " << feeding.name;
    EXPECT_EQ(other.error, whole.error) << "fed " << feeding.name;
  }
}

const Case kCases[] = {
    {"empty file", "", {}},
    {"header only, no line end", "name,photo@xlink:href", {{"name", "photo@xlink:href"}}},
    {"LF line ends", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
    {"CR LF line ends", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
    {"mixed line ends, the last one missing",
     "a,b\r\n1,2\n3,4",
     {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
    {"byte-order mark",
     "\xEF\xBB\xBF"
     "a,b\n1,2\n",
     {{"a", "b"}, {"1", "2"}}},
    {"byte-order mark alone", "\xEF\xBB\xBF", {}},
    {"a mark later is text",
     "a\n\xEF\xBB\xBF"
     "b\n",
     {{"a"},
      {"\xEF\xBB\xBF"
       "b"}}},
    {"empty cells", ",\n,,\n", {{"", ""}, {"", "", ""}}},
    {"an empty line is one empty cell", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
    {"quoted cells with commas, quotes and line breaks",
     "\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",\"\"\n",
     {{"a,b", "say \"hi\"", "two\r\nlines", ""}}},
    {"a quoted cell last in the file", "\"x\"", {{"x"}}},
    {"an empty quoted cell then a line end", "\"\"\r\n", {{""}}},
    {"only doubled quotes", "\"\"\"\"\"\"", {{"\"\""}}},
    {"spaces belong to the cell", " a , b \n", {{" a ", " b "}}},
    {"bytes are not interpreted", "\xFF\x01,\xE9t\xE9\n", {{"\xFF\x01", "\xE9t\xE9"}}},
    {"a NUL byte is a byte", std::string("a\0b\n", 4), {{std::string("a\0b", 3)}}},
    {"a quote inside an unquoted cell",
     "a,b\n1,x\"y\n",
     {{"a", "b"}},
     "rows.csv: line 2: a quote inside a cell that does not begin with one"},
    {"text after a closing quote",
     "a\n\"x\"y\n",
     {{"a"}},
     "rows.csv: line 2: text after the closing quote of a cell"},
    {"a space after a closing quote",
     "\"x\" ,y\n",
     {},
     "rows.csv: line 1: text after the closing quote of a cell"},
    {"a quoted cell the file ends in",
     "a\n\"one\ntwo\n",
     {{"a"}},
     "rows.csv: line 2: a quoted cell is not closed before the end of the file"},
    {"a carriage return alone",
     "a\rb\n",
     {},
     "rows.csv: line 1: a carriage return without a line feed"},
    {"a carriage return last in the file",
     "a\n1\r",
     {{"a"}},
     "rows.csv: line 2: a carriage return without a line feed"},
    {"the line of an error after a quoted line break",
     "\"a\nb\",c\nx\"\n",
     {{"a\nb", "c"}},
     "rows.csv: line 3: a quote inside a cell that does not begin with one"},
};
INSTANTIATE_TEST_SUITE_P(Inputs, CsvReaderTest, ::testing::ValuesIn(kCases), CaseNamer{});

TEST(CsvReader, RecordLinesCountTheLineBreaksInQuotes) {
  Outcome out = ReadAll("h\n\"a\nb\nc\"\r\nd\n\"\"\n");
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.lines, (std::vector<long long>{1, 2, 5, 6}));
}

TEST(CsvReader, TooManyCellsAreRefusedOnTheirLine) {
  CsvLimits limits;
  limits.cells = 3;
  // Three cells are exactly the limit and pass.
  EXPECT_EQ(ReadAll("a,b,c\n1,2,3\n", {}, limits).records.size(), 2u);
  Outcome out = ReadAll("a,b,c\n1,2,\n\"x\ny\",2,3,4\n", {}, limits);
  EXPECT_EQ(out.records.size(), 2u);
  EXPECT_EQ(out.error, "rows.csv: line 3: more than 3 cells in one row");
}

TEST(CsvReader, ARecordLongerThanTheLimitIsRefused) {
  CsvLimits limits;
  limits.bytes = 8;
  EXPECT_EQ(ReadAll("1234,5678\n", {}, limits).error, "");
  EXPECT_EQ(ReadAll("1234,56789\n", {}, limits).error,
            "rows.csv: line 1: a row longer than 8 bytes");
  // The limit also holds inside quotes, and the line shows that it is the second record which is
  // refused.
  EXPECT_EQ(ReadAll("a\n\"123456789\"", {}, limits).error,
            "rows.csv: line 2: a row longer than 8 bytes");
}

TEST(CsvReader, TheDefaultLimitsAreThoseOfASpreadsheet) {
  // 16383 commas separate 16384 empty cells, the most a row may have; the one comma added below
  // makes 16385.
  std::string wide(16383, ',');
  Outcome fits = ReadAll(wide + "\n");
  ASSERT_EQ(fits.records.size(), 1u);
  EXPECT_EQ(fits.records[0].size(), 16384u);
  EXPECT_EQ(ReadAll(wide + ",\n").error, "rows.csv: line 1: more than 16384 cells in one row");
}

TEST(CsvReader, ReadErrorReachesTheCallerUnchanged) {
  SplitSource source("a,b\n1,", {}, Error(ErrorKind::Read, "read rows.csv: input/output error"));
  CsvReader reader(source, "rows.csv");
  ASSERT_EQ(reader.next(), CsvReader::Status::Record);
  EXPECT_EQ(reader.next(), CsvReader::Status::Failed);
  EXPECT_EQ(reader.error().kind(), ErrorKind::Read);
  EXPECT_EQ(reader.error().message(), "read rows.csv: input/output error");
}

TEST(CsvReader, LongRecordsAcrossTheBufferComeWhole) {
  std::string cell(200000, 'x');
  std::string csv = "a,b\n" + cell + ",\"" + cell + "\"\n";
  // One cell is plain and one quoted, so both ways of reading a cell are cut many times; each cell
  // alone spans more than 48 pieces.
  Outcome out = ReadAll(csv, EveryNBytes(csv.size(), 4097));
  ASSERT_EQ(out.records.size(), 2u);
  EXPECT_EQ(out.records[1], (std::vector<std::string>{cell, cell}));
}

}  // namespace
}  // namespace svgfill::testing
