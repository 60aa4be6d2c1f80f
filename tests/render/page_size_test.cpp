// The page of a document from its root's width, height and viewBox, as Inkscape counts them
// (96 pixels per inch): lengths librsvg converts, the viewBox and 100% that svgfill decides, and
// every size that cannot be a page refused. The PDF's page box (pdfinfo) must say the same.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render_support.h"

namespace svgfill::testing {
namespace {

struct SizeCase {
  const char* root;  // the root element's attributes
  double width;      // expected, in points; 0 with an error
  double height;
  const char* error;  // a part of the expected message, or nullptr
};

constexpr double kMm = 72 / 25.4;

const SizeCase kCases[] = {
    // Through librsvg's lengths in pixels.
    {R"( width="105mm" height="148mm")", 105 * kMm, 148 * kMm, nullptr},
    {R"( width="8.56cm" height="5.398cm")", 85.6 * kMm, 53.98 * kMm, nullptr},
    {R"( width="2in" height="3.5in")", 144, 252, nullptr},
    {R"( width="200pt" height="100pt")", 200, 100, nullptr},
    {R"( width="12pc" height="6pc")", 144, 72, nullptr},
    {R"( width="96px" height="48px")", 72, 36, nullptr},
    {R"( width="96" height="48")", 72, 36, nullptr},
    {R"( width=" 96 " height="48.0")", 72, 36, nullptr},
    {R"( width="4em" height="2em")", 36, 18, nullptr},  // librsvg's 12 px font
    {R"( width="105mm" height="148mm" viewBox="0 0 10 10")", 105 * kMm, 148 * kMm, nullptr},
    // Decided here: the viewBox, with 100% or without a width and height.
    {R"( viewBox="0 0 400 200")", 300, 150, nullptr},
    {R"( viewBox="10 20 400 200" width="100%" height="100%")", 300, 150, nullptr},
    {R"( viewBox="0 0 400 200" width="auto")", 300, 150, nullptr},
    {R"( viewBox="0 0 400 200" width="50mm")", 50 * kMm, 150, nullptr},
    {R"( viewBox="0 0 400 200" height="1in")", 300, 72, nullptr},
    // Refused.
    {R"( width="100%" height="100%")", 0, 0, "the root element has no width but \"100%\""},
    {"", 0, 0, "the root element has no width and no viewBox to take it from"},
    {R"( width="50mm")", 0, 0, "the root element has no height and no viewBox"},
    {R"( viewBox="0 0 400 200" width="50%")", 0, 0,
     "width \"50%\" is a percentage: only 100% (the viewBox's width) is taken"},
    {R"( width="-2" height="5")", 0, 0, "width \"-2\" is not a length"},
    {R"( width="10 mm" height="5")", 0, 0, "width \"10 mm\" is not a length"},
    {R"( width="abc" height="5" viewBox="0 0 4 4")", 0, 0, "width \"abc\" is not a length"},
    {R"( width="0" height="5")", 0, 0, "width \"0\" is not a positive length"},
    {R"( width="5" height="0mm")", 0, 0, "height \"0mm\" is not a positive length"},
    {R"( viewBox="0 0 0 200")", 0, 0, "the viewBox's width is not positive"},
    {R"( viewBox="0 0 400 200" width="2em")", 0, 0, "width \"2em\" is in em or ex"},
};

TEST(PageSize, FromTheRootsWidthHeightAndViewBox) {
  for (const SizeCase& c : kCases) {
    SCOPED_TRACE(c.root);
    const std::string svg =
        std::string(kSvgOpen) + c.root + "><rect width=\"1\" height=\"1\"/></svg>";
    render::LoadResult loaded = render::Document::Load(svg, kFixtures);
    if (c.error) {
      ASSERT_TRUE(loaded.err);
      EXPECT_EQ(loaded.err.kind(), ErrorKind::Render);
      EXPECT_TRUE(loaded.err.message().starts_with("the page size cannot be used: "))
          << loaded.err.message();
      EXPECT_NE(loaded.err.message().find(c.error), std::string::npos) << loaded.err.message();
      continue;
    }
    ASSERT_FALSE(loaded.err) << loaded.err.message();
    const render::PageSize page = loaded.document->pageSize();
    // librsvg reads lengths in single precision: 8.56cm comes out 1.2e-5 pt (4 nm) long.
    EXPECT_NEAR(page.width, c.width, 1e-4);
    EXPECT_NEAR(page.height, c.height, 1e-4);
  }
}

// pdfinfo reads the page box back: A6 in mm, inches, pixels and a viewBox alone.
TEST(PageSize, PdfPageBoxAsPdfinfoReadsIt) {
  SVGFILL_NEED_TOOL("pdfinfo");
  struct PdfCase {
    const char* root;
    const char* size;  // pdfinfo's "Page size" (points, three decimals at most)
  } const cases[] = {
      {R"( width="105mm" height="148mm")", "297.638 x 419.528 pts"},
      {R"( width="3.375in" height="2.125in")", "243 x 153 pts"},
      {R"( width="400px" height="200px")", "300 x 150 pts"},
      {R"( viewBox="0 0 400 200")", "300 x 150 pts"},
  };
  TempFolder folder;
  for (const PdfCase& c : cases) {
    SCOPED_TRACE(c.root);
    const auto document = MustLoad(std::string(kSvgOpen) + c.root + "/>");
    ASSERT_TRUE(document);
    const std::string path = folder.write("page.pdf", Pdf(*document));
    const std::string info = RunTool("pdfinfo " + path);
    EXPECT_EQ(PdfInfo(info, "Pages"), "1");
    EXPECT_EQ(PdfInfo(info, "Page size"), c.size);
  }
}

}  // namespace
}  // namespace svgfill::testing
