// A build without librsvg and cairo keeps the interface, and every call says it cannot draw.
#include <gtest/gtest.h>

#include <string>

#include "svgfill/render/fonts.h"
#include "svgfill/render/render.h"
#include "svgfill/xmltree/sinks.h"

namespace svgfill::testing {
namespace {

TEST(RenderOff, EveryCallSaysTheBuildCannotDraw) {
  // Each message below is compared with this whole text, so a change of wording in the library has
  // to be made here too.
  const std::string message =
      "this build of svgfill cannot draw documents: it was built without librsvg and cairo";
  EXPECT_FALSE(render::BuiltIn());
  EXPECT_EQ(render::Backend(), "none");
  // The input is a well-formed, empty drawing, so the error expected below cannot be put down to a
  // malformed document.
  render::LoadResult loaded =
      render::Document::Load("<svg xmlns='http://www.w3.org/2000/svg'/>", "");
  EXPECT_FALSE(loaded.document);
  EXPECT_EQ(loaded.err.kind(), ErrorKind::Render);
  EXPECT_EQ(loaded.err.message(), message);
  EXPECT_EQ(render::CheckPngOptions({}).message(), message);
  EXPECT_EQ(render::AddFontFolder(".").message(), message);
  EXPECT_EQ(render::MissingFonts("<svg/>").err.message(), message);
  std::string bytes;
  xmltree::StringSink sink(bytes);
  render::PdfBook book(sink);
  EXPECT_EQ(book.finish().message(), message);
  // A refused book must leave its sink untouched: not even the start of a PDF may reach the
  // caller's output.
  EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace svgfill::testing
