// The colours of a code: the rect's fill as a renderer would take it, and the page's.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "svgfill/codes/colour.h"

namespace svgfill::codes {
namespace {

struct FillCase {
  std::optional<std::string_view> style;
  std::optional<std::string_view> fill;
  const char* colour;
};

TEST(FillColour, StyleOverAttributeNoneAndMissingBlack) {
  const FillCase cases[] = {
      {std::nullopt, std::nullopt, "#000000"},
      {std::nullopt, "#ff0000", "#ff0000"},
      {std::nullopt, "  red\t", "red"},
      {std::nullopt, "none", "#000000"},
      {std::nullopt, "NONE", "#000000"},
      {std::nullopt, "", "#000000"},
      {"fill:#123456", "red", "#123456"},  // the style wins over the attribute
      {"stroke:#111;fill:#00ff00;stroke-width:2", std::nullopt, "#00ff00"},
      {"fill:none;stroke:#000000", "red", "#000000"},  // an outline only: black
      {"stroke:blue", "green", "green"},               // no fill in the style
      {"fill-opacity:0.5;fill-rule:evenodd", "green", "green"},
      {"fill:red;fill:blue", std::nullopt, "blue"},  // the last declaration
      {"fill:red !important;fill:blue", std::nullopt, "red"},
      {"fill:red ! IMPORTANT ;fill:blue !important", std::nullopt, "blue"},
      {"FILL : rgb(1, 2, 3) ", std::nullopt, "rgb(1, 2, 3)"},
      {"fill:;stroke:red", "green", "green"},  // an empty value is dropped, as CSS does
      {"fill", "green", "green"},
      {"fill:url(\"#a;b\");stroke:red", std::nullopt, "url(\"#a;b\")"},
      {"fill:url(#g)", std::nullopt, "url(#g)"},
      {"/* fill:red; */fill:/*x*/#abc/*y*/;", std::nullopt, "#abc"},
      {"font-family:'a;fill:red';fill:teal", std::nullopt, "teal"},
      {"fill:'x\\';fill:red'", std::nullopt, "'x\\';fill:red'"},
      {"fill:red;/* unterminated", std::nullopt, "red"},
      {"", "purple", "purple"},
      {";;", "purple", "purple"},
  };
  for (const FillCase& c : cases) {
    EXPECT_EQ(FillColour(c.style, c.fill), c.colour)
        << "style " << c.style.value_or("(none)") << ", fill " << c.fill.value_or("(none)");
  }
}

TEST(FillColour, TheValueIsAViewOfTheAttribute) {
  std::string style = "fill:#abcdef";
  std::string_view colour = FillColour(style, std::nullopt);
  EXPECT_EQ(colour.data(), style.data() + 5);
}

TEST(PageColour, WhiteWhenMissing) {
  EXPECT_EQ(PageColour(std::nullopt), "#ffffff");
  EXPECT_EQ(PageColour(""), "#ffffff");
  EXPECT_EQ(PageColour("none"), "#ffffff");
  EXPECT_EQ(PageColour(" #fafafa "), "#fafafa");
}

}  // namespace
}  // namespace svgfill::codes
