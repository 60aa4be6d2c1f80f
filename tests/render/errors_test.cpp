// Every way drawing fails comes back as an error value with a message in the user's terms:
// documents the renderer refuses, and sinks that refuse bytes at any point of a PDF or a PNG.
#include <gtest/gtest.h>

#include <string>

#include "render_support.h"

namespace svgfill::testing {
namespace {

TEST(Errors, DocumentsTheRendererRefuses) {
  struct Refused {
    std::string svg;
    const char* message;
  } const cases[] = {
      {std::string(kSvgOpen) + "><rect",
       "the document cannot be drawn: XML parse error on line 1, column 89: Premature end of data "
       "in tag svg line 1"},
      {"hello",
       "the document cannot be drawn: XML parse error on line 1, column 1: Start tag "
       "expected, '<' not found"},
      {"", "the document cannot be drawn: "},
      {"<html/>", "the document cannot be drawn: XML does not have <svg> root"},
  };
  for (const Refused& c : cases) {
    render::LoadResult loaded = render::Document::Load(c.svg, kFixtures);
    EXPECT_FALSE(loaded.document);
    EXPECT_EQ(loaded.err.kind(), ErrorKind::Render) << c.svg;
    EXPECT_TRUE(loaded.err.message().starts_with(c.message)) << loaded.err.message();
  }
}

// A sink that takes `budget` bytes and refuses the piece that would go past them.
class LimitedSink final : public OutputSink {
 public:
  explicit LimitedSink(std::size_t budget) : budget_(budget) {}
  [[nodiscard]] bool write(std::string_view piece) override {
    ++pieces_;
    if (piece.size() > budget_) return false;
    budget_ -= piece.size();
    taken_ += piece.size();
    return true;
  }
  std::size_t taken_ = 0;
  int pieces_ = 0;

 private:
  std::size_t budget_;
};

// A sink that refuses at the first piece, in the middle, and at the last, for every output:
// an error of kind Write each time, and nothing taken after the refusal.
TEST(Errors, SinkRefusingAnyPiece) {
  const std::string svg =
      std::string(kSvgOpen) +
      R"( width="200" height="100"><text x="5" y="50" font-family="DejaVu Sans">)"
      R"(Ada</text><image width="50" height="50" xlink:href="photo.png"/></svg>)";
  const auto document = MustLoad(svg);
  ASSERT_TRUE(document);
  const std::size_t pdfSize = Pdf(*document).size();
  const std::size_t pngSize = Png(*document).size();
  for (const std::size_t budget : {std::size_t{0}, std::size_t{100}, pdfSize - 1}) {
    SCOPED_TRACE(budget);
    LimitedSink sink(budget);
    const Error err = render::WritePdf(*document, sink);
    EXPECT_EQ(err.kind(), ErrorKind::Write);
    EXPECT_EQ(err.message(), "the output refused the drawing's bytes");
    EXPECT_LE(sink.taken_, budget);
  }
  for (const std::size_t budget : {std::size_t{0}, std::size_t{10}, pngSize - 1}) {
    SCOPED_TRACE(budget);
    LimitedSink sink(budget);
    EXPECT_EQ(render::WritePng(*document, {}, sink).kind(), ErrorKind::Write);
  }
  // The whole output fits exactly.
  LimitedSink exact(pdfSize);
  EXPECT_FALSE(render::WritePdf(*document, exact));
  EXPECT_EQ(exact.taken_, pdfSize);

  // A book keeps its first error: a page added after it is not drawn.
  LimitedSink small(0);
  render::PdfBook book(small);
  Error err = book.add(*document);
  for (int page = 0; page < 3 && !err; ++page) err = book.add(*document);
  if (!err) err = book.finish();
  EXPECT_EQ(err.kind(), ErrorKind::Write);
  const int pieces = small.pieces_;
  EXPECT_EQ(book.add(*document).kind(), ErrorKind::Write);
  EXPECT_EQ(book.finish().kind(), ErrorKind::Write);
  EXPECT_EQ(small.pieces_, pieces);
}

// An unfinished book writes nothing more when it is destroyed.
TEST(Errors, BookNotFinishedWritesNothingMore) {
  const auto document = MustLoad(std::string(kSvgOpen) + R"( width="200" height="100"/>)");
  ASSERT_TRUE(document);
  LimitedSink sink(1 << 20);
  {
    render::PdfBook book(sink);
    ASSERT_FALSE(book.add(*document));
  }
  const std::size_t taken = sink.taken_;
  EXPECT_LT(taken, Pdf(*document).size());
}

}  // namespace
}  // namespace svgfill::testing
