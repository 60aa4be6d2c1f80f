// Draw: the structure of the codes it draws, how they are fitted into a box, and the numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "path_rects.h"
#include "svgfill/codes/draw.h"
#include "svgfill/codes/number.h"

namespace svgfill::codes::testing {
namespace {

using Grid = std::vector<std::vector<bool>>;

Drawing Drawn(Kind kind, std::string_view payload, const Box& box, const Options& options = {}) {
  DrawResult result = Draw(kind, payload, box, options);
  EXPECT_FALSE(result.err) << result.err.message();
  return result.drawing;
}

bool Dark(const Grid& grid, int x, int y) {
  return grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

// A QR finder pattern with its top left module at (x, y): a dark ring, a light ring, a dark
// 3 by 3 core, and the light separator around it where it lies inside the symbol.
void ExpectFinder(const Grid& grid, int x, int y, int size) {
  for (int dy = -1; dy <= 7; ++dy) {
    for (int dx = -1; dx <= 7; ++dx) {
      int cx = x + dx, cy = y + dy;
      if (cx < 4 || cy < 4 || cx >= 4 + size || cy >= 4 + size) continue;
      int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
      bool dark = ring == 3 || ring <= 1;
      EXPECT_EQ(Dark(grid, cx, cy), dark)
          << "finder at " << x << "," << y << ": " << dx << "," << dy;
    }
  }
}

TEST(DrawStructure, QrVersion1HasItsFinderAndTimingPatterns) {
  // "1" fits version 1, 21 modules, with a quiet zone of 4 around: 29 units, one per module.
  Drawing d = Drawn(Kind::Qr, "1", {0, 0, 29, 29});
  EXPECT_EQ(d.columns, 21);
  EXPECT_EQ(d.rows, 21);
  EXPECT_EQ(FormatNumber(d.background.width, d.decimals).view(), "29");
  Grid grid = ModuleGrid(d, 1);
  ASSERT_EQ(grid.size(), 29U);
  for (int i = 0; i < 29; ++i) {
    for (int q = 0; q < 4; ++q) {
      EXPECT_FALSE(Dark(grid, i, q) || Dark(grid, q, i) || Dark(grid, i, 28 - q) ||
                   Dark(grid, 28 - q, i))
          << "quiet zone at " << i << "," << q;
    }
  }
  ExpectFinder(grid, 4, 4, 21);
  ExpectFinder(grid, 4 + 14, 4, 21);
  ExpectFinder(grid, 4, 4 + 14, 21);
  for (int i = 8; i <= 12; ++i) {  // the timing patterns between the finders
    EXPECT_EQ(Dark(grid, 4 + i, 4 + 6), i % 2 == 0) << i;
    EXPECT_EQ(Dark(grid, 4 + 6, 4 + i), i % 2 == 0) << i;
  }
  EXPECT_TRUE(Dark(grid, 4 + 8, 4 + 13));  // the dark module beside the lower finder
}

// The widths of the bars and spaces of a linear code's one row, from its first bar.
std::vector<int> Runs(const Grid& grid, int row) {
  std::vector<int> runs;
  const auto& line = grid[static_cast<std::size_t>(row)];
  std::size_t x = 0;
  while (x < line.size() && !line[x]) ++x;
  std::size_t end = line.size();
  while (end > x && !line[end - 1]) --end;
  while (x < end) {
    std::size_t start = x;
    while (x < end && line[x] == line[start]) ++x;
    runs.push_back(static_cast<int>(x - start));
  }
  return runs;
}

TEST(DrawStructure, Code128HasStartSymbolsCheckAndStop) {
  // "ABC": a start, three symbols, the check symbol and the stop: 6 * 11 + 2 modules, with 10
  // quiet modules each side.
  Drawing d = Drawn(Kind::Code128, "ABC", {0, 0, 88, 300});
  EXPECT_EQ(d.columns, 68);
  EXPECT_EQ(d.rows, 1);
  EXPECT_EQ(FormatNumber(d.background.width, d.decimals).view(), "88");
  Grid grid = ModuleGrid(d, 1);
  std::vector<int> runs = Runs(grid, 0);
  // Every symbol is 3 bars and 3 spaces over 11 modules, each 1 to 4 wide; the stop has 4 bars.
  ASSERT_EQ(runs.size(), 5U * 6 + 7);
  for (std::size_t s = 0; s < 5; ++s) {
    int width = 0;
    for (std::size_t i = 0; i < 6; ++i) {
      int run = runs[s * 6 + i];
      EXPECT_TRUE(run >= 1 && run <= 4) << "symbol " << s;
      width += run;
    }
    EXPECT_EQ(width, 11) << "symbol " << s;
  }
  // Start A (211412) or B (211214), and the stop 2331112.
  std::vector<int> start(runs.begin(), runs.begin() + 6);
  EXPECT_TRUE(start == (std::vector<int>{2, 1, 1, 4, 1, 2}) ||
              start == (std::vector<int>{2, 1, 1, 2, 1, 4}));
  EXPECT_EQ(std::vector<int>(runs.end() - 7, runs.end()), (std::vector<int>{2, 3, 3, 1, 1, 1, 2}));
  // The quiet zones: the first bar at module 10, the last ends 10 before the edge.
  EXPECT_TRUE(Dark(grid, 10, 0));
  EXPECT_FALSE(Dark(grid, 9, 0));
  EXPECT_TRUE(Dark(grid, 77, 0));
  EXPECT_FALSE(Dark(grid, 78, 0));
  // Every bar runs the whole height of the background.
  for (std::size_t x = 0; x < 88; ++x) {
    for (std::size_t y = 1; y < grid.size(); ++y) EXPECT_EQ(grid[y][x], grid[0][x]);
  }
}

TEST(DrawStructure, DataMatrixHasItsFinderAndClockTracks) {
  // "hello": 5 data codewords, which the 12 by 12 square holds.
  Drawing d = Drawn(Kind::DataMatrix, "hello", {0, 0, 12, 12}, {.quietZone = false});
  EXPECT_EQ(d.columns, 12);
  EXPECT_EQ(d.rows, 12);
  Grid grid = ModuleGrid(d, 1);
  ASSERT_EQ(grid.size(), 12U);
  for (int i = 0; i < 12; ++i) {
    EXPECT_TRUE(Dark(grid, 0, i)) << "the left edge is solid";
    EXPECT_TRUE(Dark(grid, i, 11)) << "the lower edge is solid";
    EXPECT_EQ(Dark(grid, i, 0), i % 2 == 0) << "the upper edge alternates";
    EXPECT_EQ(Dark(grid, 11, i), i % 2 == 1) << "the right edge alternates";
  }
}

TEST(DrawStructure, AztecHasItsBullseye) {
  Drawing d = Drawn(Kind::Aztec, "hello", {0, 0, 15, 15}, {.quietZone = false});
  EXPECT_EQ(d.columns, 15);  // compact, one layer
  Grid grid = ModuleGrid(d, 1);
  for (int y = 3; y <= 11; ++y) {
    for (int x = 3; x <= 11; ++x) {
      int ring = std::max(std::abs(x - 7), std::abs(y - 7));
      EXPECT_EQ(Dark(grid, x, y), ring % 2 == 0) << x << "," << y;
    }
  }
}

TEST(DrawStructure, Pdf417RowsStartAndStop) {
  Drawing d = Drawn(Kind::Pdf417, "hello", {0, 0, 1000, 1000}, {.quietZone = false});
  ASSERT_GT(d.rows, 2);
  double module = d.background.width / d.columns;
  Grid grid = ModuleGrid(d, module);
  ASSERT_EQ(grid[0].size(), static_cast<std::size_t>(d.columns));
  // Each row of modules: the start pattern 81111113 first and the stop 711311121 last.
  for (std::size_t y = 0; y < grid.size(); ++y) {
    std::vector<int> runs = Runs(grid, static_cast<int>(y));
    ASSERT_GE(runs.size(), 17U);
    EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + 8),
              (std::vector<int>{8, 1, 1, 1, 1, 1, 1, 3}))
        << "row " << y;
    EXPECT_EQ(std::vector<int>(runs.end() - 9, runs.end()),
              (std::vector<int>{7, 1, 1, 3, 1, 1, 1, 2, 1}))
        << "row " << y;
  }
}

struct FitCase {
  const char* name;
  Kind kind;
  std::string_view payload;
  Box box;
};

class DrawFit : public ::testing::TestWithParam<FitCase> {};

// Without the quiet zone the dark modules reach the background's edges: their bounds are the
// fitted box, which keeps the code's aspect, touches two opposite sides and is centred.
TEST_P(DrawFit, FillsOneSideKeepsAspectAndCentres) {
  const FitCase& c = GetParam();
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "with the quiet zone" : "without the quiet zone");
    Drawing d = Drawn(c.kind, c.payload, c.box, {.quietZone = quiet});
    const Box& b = d.background;
    const double step = std::pow(10.0, -d.decimals);
    if (!quiet) {
      Box bounds = BoundsOf(ReadRects(d.pathData, d.decimals));
      EXPECT_EQ(FormatNumber(bounds.x, d.decimals).view(), FormatNumber(b.x, d.decimals).view());
      EXPECT_EQ(FormatNumber(bounds.y, d.decimals).view(), FormatNumber(b.y, d.decimals).view());
      EXPECT_EQ(FormatNumber(bounds.x + bounds.width, d.decimals).view(),
                FormatNumber(b.x + b.width, d.decimals).view());
      EXPECT_EQ(FormatNumber(bounds.y + bounds.height, d.decimals).view(),
                FormatNumber(b.y + b.height, d.decimals).view());
    }
    bool fullWidth = std::abs(b.width - c.box.width) <= step;
    bool fullHeight = std::abs(b.height - c.box.height) <= step;
    EXPECT_TRUE(fullWidth || fullHeight);
    EXPECT_LE(b.width, c.box.width + step);
    EXPECT_LE(b.height, c.box.height + step);
    EXPECT_NEAR(b.x + b.width / 2, c.box.x + c.box.width / 2, step);
    EXPECT_NEAR(b.y + b.height / 2, c.box.y + c.box.height / 2, step);
    // The same code in a square box of the background's width has the same aspect.
    Drawing square = Drawn(c.kind, c.payload, {0, 0, 1000, 1000}, {.quietZone = quiet});
    double aspect = square.background.width / square.background.height;
    EXPECT_NEAR(b.width / b.height, aspect, aspect * 4 * step / std::min(b.width, b.height));
  }
}

const FitCase kFitCases[] = {
    {"qr_in_a_wide_box", Kind::Qr, "https://example.org/a", {10, 20, 300, 100}},
    {"qr_in_a_tall_box", Kind::Qr, "https://example.org/a", {-5.5, 0.25, 40, 120}},
    {"datamatrix_wide", Kind::DataMatrix, "hello", {0.1, 0.2, 0.7, 0.3}},
    {"code128_in_a_wide_box", Kind::Code128, "ABC-123", {3, 4, 900, 50}},
    {"code128_in_a_tall_box", Kind::Code128, "ABC-123", {3, 4, 90, 500}},
    {"ean13_wide", Kind::Ean13, "400638133393", {0, 0, 1e4, 10}},
    {"ean13_tall", Kind::Ean13, "400638133393", {1e6, -1e6, 37.29, 1000}},
    {"pdf417_tall", Kind::Pdf417, "hello", {1, 1, 20, 200}},
};

INSTANTIATE_TEST_SUITE_P(Boxes, DrawFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(DrawNumbers, ShortExactAndSharedAtEdges) {
  // A box whose numbers are not exact in binary (0.1, 0.7) and a scale with no short decimal:
  // every number written has at most the drawing's decimals and no float noise, and rectangles
  // meeting at an edge share its number (the grid check reads every edge back onto one grid).
  Box box{0.1, 0.7, 0.3, 0.3};
  Drawing d = Drawn(Kind::Qr, "0.30000000000000004", box);
  EXPECT_EQ(d.decimals, 4);  // a module is 0.3 / 29 = 0.0103 units: 103 steps of 0.0001
  ModuleGrid(d, d.background.width / (d.columns + 8));
  EXPECT_EQ(d.pathData.find("0000000"), std::string::npos);
  EXPECT_EQ(d.pathData.find("9999999"), std::string::npos);
}

TEST(DrawNumbers, DecimalsGrowForSmallModulesUpToTheSmallest) {
  // QR version 1 with its quiet zone is 29 modules wide.
  struct Case {
    double width;
    int decimals;
  };
  for (Case c : {Case{2900, 3}, Case{2.9, 3}, Case{2.8999, 4}, Case{0.29, 4}, Case{0.2899, 5},
                 Case{0.029, 5}, Case{0.0029, 6}}) {
    Drawing d = Drawn(Kind::Qr, "1", {0, 0, c.width, c.width});
    EXPECT_EQ(d.decimals, c.decimals) << c.width;
    ModuleGrid(d, c.width / 29);
  }
  // Below kMinModule a module would not keep 100 steps of the last decimal.
  DrawResult small = Draw(Kind::Qr, "1", {0, 0, 0.00289, 1});
  EXPECT_EQ(small.err.message(),
            "qr: the box 0.00289 by 1 is too small for the code of 29 by 29 modules: a module "
            "would be smaller than 0.0001 units");
}

TEST(DrawNumbers, BoxLimits) {
  struct Case {
    Box box;
    const char* message;  // nullptr: drawn
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {{kMaxCoordinate, -kMaxCoordinate, kMaxCoordinate, kMaxCoordinate}, nullptr},
      {{std::nextafter(kMaxCoordinate, 2e7), 0, 10, 10},
       "qr: the box's x 10000000.000000002 is beyond the largest that is drawn, 10000000"},
      {{0, -1.00000001e7, 10, 10},
       "qr: the box's y -10000000.1 is beyond the largest that is drawn, 10000000"},
      {{0, 0, 1.5e7, 10},
       "qr: the box's width 15000000 is beyond the largest that is drawn, "
       "10000000"},
      {{0, 0, 0, 10}, "qr: the box's width must be above 0, not 0"},
      {{0, 0, 10, -1}, "qr: the box's height must be above 0, not -1"},
      {{nan, 0, 10, 10}, "qr: the box's x is not a finite number"},
      {{0, 0, 10, INFINITY}, "qr: the box's height is not a finite number"},
  };
  for (const Case& c : cases) {
    DrawResult r = Draw(Kind::Qr, "1", c.box);
    if (c.message == nullptr) {
      EXPECT_FALSE(r.err) << r.err.message();
    } else {
      EXPECT_EQ(r.err.kind(), ErrorKind::InvalidArgument);
      EXPECT_EQ(r.err.message(), c.message);
      EXPECT_TRUE(r.drawing.pathData.empty());
    }
  }
}

TEST(DrawText, HumanReadableTextOnlyWhenAskedAndUnderTheBars) {
  Drawing bare = Drawn(Kind::Ean13, "400638133393", {0, 0, 226, 1000});
  EXPECT_TRUE(bare.texts.empty());
  Drawing d = Drawn(Kind::Ean13, "400638133393", {0, 0, 226, 1000}, {.humanReadableText = true});
  ASSERT_EQ(d.texts.size(), 3U);
  EXPECT_EQ(d.texts[0].text, "4");
  EXPECT_EQ(d.texts[1].text, "006381");
  EXPECT_EQ(d.texts[2].text, "333931");
  // The text takes room under the bars: the code is taller for the same width.
  EXPECT_GT(d.background.height / d.background.width,
            bare.background.height / bare.background.width);
  Box bars = BoundsOf(ReadRects(d.pathData, d.decimals));
  for (const Text& t : d.texts) {
    EXPECT_GT(t.fontSize, 0);
    EXPECT_GT(t.y, bars.y + bars.height - t.fontSize) << t.text;  // its baseline below the bars
    EXPECT_LE(t.y, d.background.y + d.background.height) << t.text;
    EXPECT_GE(t.x, d.background.x) << t.text;
    EXPECT_LE(t.x, d.background.x + d.background.width) << t.text;
  }
  Drawing code128 = Drawn(Kind::Code128, "ABC", {0, 0, 88, 1000}, {.humanReadableText = true});
  ASSERT_EQ(code128.texts.size(), 1U);
  EXPECT_EQ(code128.texts[0].text, "ABC");
  EXPECT_EQ(code128.texts[0].anchor, TextAnchor::Middle);
  EXPECT_NEAR(code128.texts[0].x, 44, 0.001);
  // Matrix codes have no such text.
  EXPECT_TRUE(Drawn(Kind::Qr, "1", {0, 0, 29, 29}, {.humanReadableText = true}).texts.empty());
}

}  // namespace
}  // namespace svgfill::codes::testing
