// The box of a rect from its attributes: lengths in user units, everything else refused.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "svgfill/codes/geometry.h"

namespace svgfill::codes {
namespace {

// Runs tables of attribute texts through ParseLength and then ParseBox, and checks either the
// number or the full error text that comes back. Accepted texts are paired with a double, refused
// ones with a message. The box test then shows how four attributes combine, with defaults and
// refusals of its own. The tests share no state, so a row can be added to one table without
// touching the others.
struct LengthCase {
  const char* text;
  double value;
};

TEST(ParseLength, UserUnits) {
  // Both ends of the range are accepted, 10000000 and -1e7. White space around the text is
  // dropped, and px may be in either case.
  const LengthCase cases[] = {
      {"12", 12},    {"12.5", 12.5},    {"-3.25", -3.25},  {"+4", 4},    {".5", 0.5},
      {"-.5", -0.5}, {"1e3", 1000},     {"1.5E-2", 0.015}, {"2e+1", 20}, {"10px", 10},
      {"10PX", 10},  {" 7 ", 7},        {"\t\n8px\r", 8},  {"0", 0},     {"-0", 0},
      {"1e-400", 0}, {"10000000", 1e7}, {"-1e7px", -1e7},  {"0.1", 0.1}, {"007", 7},
  };
  for (const LengthCase& c : cases) {
    LengthResult r = ParseLength("width", c.text);
    EXPECT_FALSE(r.err) << c.text << ": " << r.err.message();
    // Compares doubles exactly, with no tolerance: "0.1" has to give the same double as the
    // literal 0.1, not a neighbour of it.
    EXPECT_EQ(r.value, c.value) << c.text;
    // EXPECT_EQ takes -0 and 0 as equal, so the sign needs its own check. "1e-400" comes here too:
    // it is too small for a double and becomes 0 instead of an error.
    if (c.value == 0) {
      EXPECT_FALSE(std::signbit(r.value)) << c.text;  // no -0
    }
  }
}

struct RefusedLength {
  const char* text;
  const char* message;
};

TEST(ParseLength, UnitsPercentagesAndJunkRefused) {
  // The unit is quoted as written, so "3MM" gives "in MM". "1e400" overflows a double, yet is
  // reported as beyond the limit like 10000000.1, not as junk.
  const RefusedLength cases[] = {
      {"10mm", "x \"10mm\": a length in mm; give it in user units (a number, or px)"},
      {"2.5cm", "x \"2.5cm\": a length in cm; give it in user units (a number, or px)"},
      {"1in", "x \"1in\": a length in in; give it in user units (a number, or px)"},
      {"12pt", "x \"12pt\": a length in pt; give it in user units (a number, or px)"},
      {"1pc", "x \"1pc\": a length in pc; give it in user units (a number, or px)"},
      {"2em", "x \"2em\": a length in em; give it in user units (a number, or px)"},
      {"2ex", "x \"2ex\": a length in ex; give it in user units (a number, or px)"},
      {"3MM", "x \"3MM\": a length in MM; give it in user units (a number, or px)"},
      {"50%", "x \"50%\": a percentage; give it in user units (a number, or px)"},
      {"", "x \"\": not a length"},
      {"  ", "x \"  \": not a length"},
      {"px", "x \"px\": not a length"},
      {"abc", "x \"abc\": not a length"},
      {"1.", "x \"1.\": not a length"},
      {".", "x \".\": not a length"},
      {"1e", "x \"1e\": not a length"},
      {"1 px", "x \"1 px\": not a length"},
      {"1,5", "x \"1,5\": not a length"},
      {"--1", "x \"--1\": not a length"},
      {"inf", "x \"inf\": not a length"},
      {"nan", "x \"nan\": not a length"},
      {"0x10", "x \"0x10\": not a length"},
      {"10px5", "x \"10px5\": not a length"},
      {"10000000.1", "x \"10000000.1\": beyond 10000000, the largest that is drawn"},
      {"-1e8", "x \"-1e8\": beyond 10000000, the largest that is drawn"},
      {"1e400", "x \"1e400\": beyond 10000000, the largest that is drawn"},
  };
  for (const RefusedLength& c : cases) {
    LengthResult r = ParseLength("x", c.text);
    EXPECT_EQ(r.err.kind(), ErrorKind::InvalidArgument) << c.text;
    EXPECT_EQ(r.err.message(), c.message);
  }
}

TEST(ParseBox, DefaultsAndRefusals) {
  BoxResult r = ParseBox(std::nullopt, std::nullopt, "30", "40.5");
  ASSERT_FALSE(r.err) << r.err.message();
  EXPECT_EQ(r.box.x, 0);
  EXPECT_EQ(r.box.y, 0);
  EXPECT_EQ(r.box.width, 30);
  EXPECT_EQ(r.box.height, 40.5);
  r = ParseBox("-1.5", "2px", "3", "4");
  ASSERT_FALSE(r.err) << r.err.message();
  EXPECT_EQ(r.box.x, -1.5);
  EXPECT_EQ(r.box.y, 2);

  // The optionals keep a missing attribute apart from an empty one: a missing y gives 0, an empty
  // y is refused.
  struct Case {
    std::optional<std::string_view> x, y, width, height;
    const char* message;
  };
  // Each row has a single fault, so the expected message does not depend on which attribute is
  // checked first.
  const Case cases[] = {
      {"0", "0", std::nullopt, "10", "the rectangle has no width"},
      {"0", "0", "10", std::nullopt, "the rectangle has no height"},
      {"0", "0", "0", "10", "width \"0\": must be above 0"},
      {"0", "0", "10", "-2", "height \"-2\": must be above 0"},
      {"0", "0", "1e-400", "10", "width \"1e-400\": must be above 0"},
      {"1cm", "0", "10", "10",
       "x \"1cm\": a length in cm; give it in user units (a number, or px)"},
      {"0", "", "10", "10", "y \"\": not a length"},
      {"0", "0", "100%", "10",
       "width \"100%\": a percentage; give it in user units (a number, or px)"},
  };
  for (const Case& c : cases) {
    BoxResult refused = ParseBox(c.x, c.y, c.width, c.height);
    EXPECT_EQ(refused.err.kind(), ErrorKind::InvalidArgument) << c.message;
    EXPECT_EQ(refused.err.message(), c.message);
  }
}

}  // namespace
}  // namespace svgfill::codes
