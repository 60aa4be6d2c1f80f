// Fonts: the families a document asks for, those fontconfig has no font of, and a folder of
// fonts added for this process alone.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "font_families.h"
#include "render_support.h"
#include "svgfill/render/fonts.h"
#include "svgfill/xmltree/sources.h"

namespace svgfill::testing {
namespace {

using Families = std::vector<std::string>;

TEST(Fonts, FirstFamilyOfAList) {
  struct Case {
    const char* value;
    const char* family;
  } const cases[] = {
      {"DejaVu Sans", "DejaVu Sans"},
      {"  DejaVu   Sans ,serif", "DejaVu Sans"},
      {"'Open Sans', Arial", "Open Sans"},
      {"\"Font, with comma\", serif", "Font, with comma"},
      {"'It\\'s'", "It's"},
      {"Roboto !important", "Roboto"},
      {"sans-serif, DejaVu Sans", ""},  // a generic family first: the system chooses
      {"SERIF", ""},
      {"inherit", ""},
      {"'serif'", "serif"},  // quoted, a family of that name
      {"", ""},
      {"'unclosed", "unclosed"},
  };
  for (const Case& c : cases) EXPECT_EQ(render::FirstFamily(c.value), c.family) << c.value;
}

TEST(Fonts, FontFamilyDeclarationsOfAStyle) {
  using Values = std::vector<std::string_view>;
  EXPECT_EQ(render::FontFamilyDeclarations("font-size:12px;font-family:Roboto;fill:red"),
            (Values{"Roboto"}));
  EXPECT_EQ(render::FontFamilyDeclarations(" FONT-FAMILY : 'A;B' ; font-family:C"),
            (Values{" 'A;B' ", "C"}));
  EXPECT_EQ(render::FontFamilyDeclarations("font-variant:small-caps;font:12px Y"), Values{});
}

Families FamiliesOf(const std::string& svg) {
  xmltree::MemorySource source(svg);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  EXPECT_FALSE(parsed.err) << parsed.err.message();
  return parsed.err ? Families{} : render::DocumentFontFamilies(*parsed.document);
}

TEST(Fonts, FamiliesOfADocumentInOrderEachOnce) {
  EXPECT_EQ(
      FamiliesOf(std::string(kSvgOpen) +
                 R"(><text style="font-size:3px;font-family:'Liberation Serif',serif">a</text>)"
                 R"(<g font-family="DejaVu Sans"><text style="font-family:monospace">b</text>)"
                 R"(<tspan style="font-family:liberation serif">c</tspan>)"
                 R"(<tspan font-family="Comic Sans MS, cursive">d</tspan></g></svg>)"),
      (Families{"Liberation Serif", "DejaVu Sans", "Comic Sans MS"}));
}

TEST(Fonts, MissingFamiliesAreTheOnesWithoutAFontOfThatName) {
  const std::string svg =
      std::string(kSvgOpen) +
      R"(><text font-family="DejaVu Sans">a</text><text font-family="dejavu sans mono">b</text>)"
      R"(<text style="font-family:'No Such Family 1'">c</text><text font-family="sans-serif">d</text>)"
      R"(<text font-family="Arial">e</text><text font-family="Svgfill Test Boxes">f</text></svg>)";
  // Arial is missing even where fontconfig would substitute another font for it.
  EXPECT_EQ(render::MissingFonts(svg).families,
            (Families{"No Such Family 1", "Arial", "Svgfill Test Boxes"}));
  const render::MissingFontsResult bad = render::MissingFonts("<svg>");
  EXPECT_EQ(bad.err.kind(), ErrorKind::Syntax);
  EXPECT_EQ(bad.err.message(), "XML syntax error on line 1: unexpected EOF");
}

// The share of a PNG's pixels that are mostly opaque.
double Ink(const Image& image) {
  int inked = 0;
  for (std::uint32_t pixel : image.pixels) inked += (pixel >> 24) > 128;
  return static_cast<double>(inked) / static_cast<double>(image.pixels.size());
}

// A folder added at run time: its family is no longer missing, and text in it is drawn with it.
// Its letters are solid boxes: six of them cover 0.22 of the image, DejaVu Sans's (the system's
// choice for a family it lacks) 0.12. Drawn on a thread of its own, as a thread that has drawn
// before keeps the fonts it found then (and other tests of this program may have drawn here).
TEST(Fonts, FolderAddedForThisProcess) {
  const std::string svg = std::string(kSvgOpen) +
                          R"( width="200" height="40"><text x="0" y="30" font-size="30" )"
                          R"(font-family="Svgfill Test Boxes">HHHHHH</text></svg>)";
  ASSERT_EQ(render::MissingFonts(svg).families, Families{"Svgfill Test Boxes"});
  ASSERT_FALSE(render::AddFontFolder(kFixtures + "/fonts"));
  EXPECT_EQ(render::MissingFonts(svg).families, Families{});
  double ink = 0;
  std::thread([&] {
    const auto boxes = MustLoad(svg);
    if (boxes) ink = Ink(ReadPng(Png(*boxes)));
  }).join();
  EXPECT_GT(ink, 0.18);
}

TEST(Fonts, FoldersThatCannotBeAdded) {
  TempFolder empty;
  struct Refused {
    std::string path;
    std::string message;
  } const cases[] = {
      {empty.path(), "the font folder " + empty.path() + " holds no font"},
      {empty.file("nosuch"), "the font folder " + empty.file("nosuch") + " does not exist"},
      {kFixtures + "/photo.png", "the font folder " + kFixtures + "/photo.png is not a folder"},
      {"", "the font folder \"\" does not exist"},
  };
  for (const Refused& c : cases) {
    const Error err = render::AddFontFolder(c.path);
    EXPECT_EQ(err.kind(), ErrorKind::Render);
    EXPECT_EQ(err.message(), c.message);
  }
}

}  // namespace
}  // namespace svgfill::testing
