// PNG output: the page at a resolution, transparent or on an opaque background, with no time or
// text in the file; and the PDF page rendered by poppler against the PNG drawn directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "png_pixels.h"
#include "render_support.h"

namespace svgfill::testing {
namespace {

// Red square at the top left of a 1 x 0.5 inch page, the rest empty.
const std::string kSquare = std::string(kSvgOpen) +
                            R"( width="1in" height="0.5in" viewBox="0 0 96 48">)"
                            R"(<rect width="24" height="24" fill="#ff0000"/></svg>)";

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

TEST(Png, SizeFollowsTheResolution) {
  const auto document = MustLoad(kSquare);
  ASSERT_TRUE(document);
  struct Resolution {
    double dpi;
    int width, height;
  } const resolutions[] = {{96, 96, 48}, {300, 300, 150}, {72, 72, 36}, {10.3, 10, 5}};
  for (const Resolution& r : resolutions) {
    const Image image = ReadPng(Png(*document, {r.dpi, {}}));
    EXPECT_EQ(image.width, r.width) << r.dpi;
    EXPECT_EQ(image.height, r.height) << r.dpi;
  }
}

TEST(Png, TransparentUnlessABackgroundIsGiven) {
  const auto document = MustLoad(kSquare);
  ASSERT_TRUE(document);
  const Image clear = ReadPng(Png(*document));
  ASSERT_EQ(clear.width, 96);
  EXPECT_EQ(clear.at(5, 5), Argb(255, 255, 0, 0));
  EXPECT_EQ(clear.at(60, 30), 0u);  // transparent black, premultiplied
  for (const char* white : {"white", "#fff", "#FFFFFF", "rgb(255, 255, 255)", " White "}) {
    const Image opaque = ReadPng(Png(*document, {96, white}));
    ASSERT_EQ(opaque.width, 96) << white;
    EXPECT_EQ(opaque.at(60, 30), Argb(255, 255, 255, 255)) << white;
    EXPECT_EQ(opaque.at(5, 5), Argb(255, 255, 0, 0)) << white;
  }
  const Image purple = ReadPng(Png(*document, {96, "rebeccapurple"}));
  EXPECT_EQ(purple.at(60, 30), Argb(255, 0x66, 0x33, 0x99));
}

// The chunks of a PNG, by type: the resolution (pHYs) and none that holds a time, a text or a
// path, so that the same drawing gives the same bytes.
std::vector<std::string> ChunkTypes(const std::string& png) {
  std::vector<std::string> types;
  std::size_t at = 8;
  while (at + 8 <= png.size()) {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i]));
    };
    const std::uint32_t length =
        byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    types.push_back(png.substr(at + 4, 4));
    at += 12 + length;
  }
  return types;
}

TEST(Png, SameBytesOnEveryRunWithoutTimeOrText) {
  const auto document = MustLoad(kSquare);
  ASSERT_TRUE(document);
  const std::string first = Png(*document);
  EXPECT_EQ(Png(*document), first);
  EXPECT_EQ(ChunkTypes(first), (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}));
  EXPECT_EQ(ChunkTypes(Png(*document, {96, "white"})),
            (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}));
}

TEST(Png, OptionsRefusedBeforeDrawing) {
  struct Refused {
    render::PngOptions options;
    const char* message;
  } const cases[] = {
      {{0, {}}, "the resolution 0 dpi is not a positive number"},
      {{-96, {}}, "the resolution -96 dpi is not a positive number"},
      {{1.0 / 0.0, {}}, "the resolution inf dpi is not a positive number"},
      {{96, "bluish"},
       "the background colour \"bluish\" is not a CSS colour (a name such as white, #rrggbb, "
       "#rgb or rgb(R, G, B))"},
      {{96, "transparent"},
       "the background colour \"transparent\" is not opaque: leave the background out for a "
       "transparent image"},
      {{96, "#ffffff80"}, "the background colour \"#ffffff80\" is not opaque"},
  };
  const auto document = MustLoad(kSquare);
  ASSERT_TRUE(document);
  for (const Refused& c : cases) {
    const Error checked = render::CheckPngOptions(c.options);
    EXPECT_EQ(checked.kind(), ErrorKind::InvalidArgument) << c.message;
    EXPECT_TRUE(checked.message().starts_with(c.message)) << checked.message();
    std::string bytes;
    xmltree::StringSink sink(bytes);
    EXPECT_EQ(render::WritePng(*document, c.options, sink).message(), checked.message());
    EXPECT_EQ(bytes, "");
  }
  EXPECT_FALSE(render::CheckPngOptions({300, "#abc"}));
}

// Each side of each bound: under one pixel, 32767 pixels a side, 2^28 pixels in all.
TEST(Png, PixelBounds) {
  struct Bound {
    double widthPx, heightPx, dpi;
    long width, height;  // 0: refused
    const char* error;
  } const bounds[] = {
      {1, 1, 48, 1, 1, nullptr},  // 0.5 rounds up
      {1, 1, 47, 0, 0, "at 47 dpi the image would be 0 x 0 pixels: less than a pixel"},
      {32767, 1, 96, 32767, 1, nullptr},
      {32768, 1, 96, 0, 0, "the image would be 32768 x 1 pixels, more than 32767 a side"},
      {1, 32768, 96, 0, 0, "more than 32767 a side or 268435456 in all"},
      {16384, 16384, 96, 16384, 16384, nullptr},  // 2^28 exactly
      {16384, 16385, 96, 0, 0, "16384 x 16385 pixels, more than"},
  };
  for (const Bound& b : bounds) {
    long width = 0;
    long height = 0;
    const Error err = render::PngPixels(b.widthPx, b.heightPx, b.dpi, width, height);
    if (b.error) {
      EXPECT_EQ(err.kind(), ErrorKind::Render);
      EXPECT_NE(err.message().find(b.error), std::string::npos) << err.message();
    } else {
      EXPECT_FALSE(err) << err.message();
      EXPECT_EQ(width, b.width);
      EXPECT_EQ(height, b.height);
    }
  }
  // Through the whole call: an image too large is refused before anything is allocated.
  const auto document = MustLoad(kSquare);
  std::string bytes;
  xmltree::StringSink sink(bytes);
  EXPECT_EQ(render::WritePng(*document, {96 * 400, {}}, sink).message(),
            "at 38400 dpi the image would be 38400 x 19200 pixels, more than 32767 a side or "
            "268435456 in all");
}

// poppler's rasteriser (pdftoppm) and cairo's differ in how they cover a pixel that an edge
// crosses, and nowhere else: inside the fills, the image and the background the pixels are the
// same exactly, and every pixel that differs lies on an edge of the drawing. Exact equality is
// not to be had: the two anti-alias edges differently. The page is whole pixels at 96 dpi.
TEST(Png, PdfPageRenderedByPopplerMatchesTheDirectPng) {
  SVGFILL_NEED_TOOL("pdftoppm");
  const std::string svg =
      std::string(kSvgOpen) +
      R"( width="2in" height="1in" viewBox="0 0 192 96">)"
      R"(<rect x="8" y="8" width="64" height="40" fill="#036"/>)"
      R"(<rect x="80.5" y="8" width="40" height="40" fill="#c60" stroke="#000" stroke-width="2"/>)"
      R"(<image x="128" y="8" width="48" height="48" xlink:href="photo.png"/>)"
      R"(<text x="8" y="80" font-family="DejaVu Sans" font-size="20">Ada 42</text></svg>)";
  const auto document = MustLoad(svg);
  ASSERT_TRUE(document);
  TempFolder folder;
  const std::string pdf = folder.write("page.pdf", Pdf(*document));
  RunTool("pdftoppm -r 96 -png -singlefile " + pdf + " " + folder.file("poppler"));
  const Image poppler = ReadPng(ReadFile(folder.file("poppler.png")));
  const Image direct = ReadPng(Png(*document, {96, "white"}));
  ASSERT_EQ(poppler.width, 192);
  ASSERT_EQ(poppler.height, 96);
  ASSERT_EQ(direct.width, 192);
  ASSERT_EQ(direct.height, 96);

  // Inside the fills, the photo's halves and the background: exactly the same.
  const struct Probe {
    int x, y;
    std::uint32_t argb;
  } probes[] = {{40, 28, Argb(255, 0, 0x33, 0x66)},
                {100, 28, Argb(255, 0xcc, 0x66, 0)},
                {136, 30, Argb(255, 255, 0, 0)},
                {168, 30, Argb(255, 0, 0, 255)},
                {100, 70, Argb(255, 255, 255, 255)}};
  for (const Probe& p : probes) {
    EXPECT_EQ(direct.at(p.x, p.y), p.argb) << p.x << "," << p.y;
    EXPECT_EQ(poppler.at(p.x, p.y), p.argb) << p.x << "," << p.y;
  }
  // Where the two differ, the direct image must not be flat around the pixel: a difference in
  // a flat area would be a shape or a colour missing, not an edge covered another way.
  const auto flat = [&direct](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = std::clamp(x + dx, 0, direct.width - 1);
        const int ny = std::clamp(y + dy, 0, direct.height - 1);
        if (direct.at(nx, ny) != direct.at(x, y)) return false;
      }
    }
    return true;
  };
  int differing = 0;
  int largest = 0;
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 192; ++x) {
      const std::uint32_t a = poppler.at(x, y);
      const std::uint32_t b = direct.at(x, y);
      int most = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                       static_cast<int>((b >> shift) & 0xff)));
      }
      if (most == 0) continue;
      ++differing;
      largest = std::max(largest, most);
      EXPECT_FALSE(flat(x, y)) << "differs by " << most << " in a flat area at " << x << "," << y;
    }
  }
  // Measured: 678 pixels of the 18,432 differ, by 128 at most (a half-covered pixel taken as
  // covered by one rasteriser and not by the other); all lie on the outlines of the shapes,
  // the image and the glyphs.
  EXPECT_LT(differing, 1000) << "largest difference " << largest;
}

}  // namespace
}  // namespace svgfill::testing
