// The numbers of the path: fixed decimals, exact rounding, no trailing zeros, no "-0".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "svgfill/codes/number.h"

namespace svgfill::codes {
namespace {

struct NumberCase {
  double value;
  int decimals;
  const char* text;
};

TEST(FormatNumber, RoundsAndTrims) {
  const NumberCase cases[] = {
      {0.1 + 0.2, 3, "0.3"},  // 0.30000000000000004
      {0.30000000000000004, 9, "0.3"},
      {2.5, 3, "2.5"},
      {2.0, 3, "2"},
      {0, 3, "0"},
      {-0.0, 3, "0"},
      {-0.0001, 3, "0"},  // rounds to zero: no minus sign
      {-0.0005, 3, "-0.001"},
      {-12.25, 1, "-12.2"},  // 12.25 is exact in binary: ties go to even
      {0.125, 2, "0.12"},
      {0.135, 2, "0.14"},  // 0.135 is a little above in binary
      {1.0005, 3, "1"},    // and 1.0005 a little below
      {99.9996, 3, "100"},
      {123456.789, 0, "123457"},
      {10000000, 6, "10000000"},
      {-10000000.123456, 6, "-10000000.123456"},
      {1e-9, 9, "0.000000001"},
      {1e-10, 9, "0"},
      {5.5, -1, "6"},                              // decimals below 0 are 0
      {0.1234567891, 12, "0.123456789"},           // and above 9 are 9
      {999999999999999.9, 0, "1000000000000000"},  // below the limit, rounded up to it
      {999999999999999.0, 0, "999999999999999"},
      {-999999999999999.0, 9, "-999999999999999"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.decimals).view(), c.text)
        << c.value << " with " << c.decimals << " decimals";
  }
}

TEST(FormatNumber, NothingForWhatIsNotANumberOrTooLarge) {
  for (double value :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), kMaxFormattedNumber, -kMaxFormattedNumber,
        1e300}) {
    EXPECT_EQ(FormatNumber(value, 3).view(), "") << value;
  }
  // The largest below the limit, with the most decimals, fits the text's room.
  double below = std::nextafter(kMaxFormattedNumber, 0.0);
  EXPECT_EQ(FormatNumber(-below, 9).view(), "-999999999999999.875");
}

}  // namespace
}  // namespace svgfill::codes
