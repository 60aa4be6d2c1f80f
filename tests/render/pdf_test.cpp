// PDF output as poppler-utils reads it: one page per document, a book of pages in order, each
// page carrying its text; the same bytes on every run, dated by SOURCE_DATE_EPOCH or 1970.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "render_support.h"
#include "svgfill/version.h"

namespace svgfill::testing {
namespace {

// Builds small SVG cards in memory, draws them to PDF and checks the result from outside with
// pdfinfo and pdftotext, or from the Error returned. The Pdf helper serves where drawing must
// succeed; refusals call WritePdf or PdfBook directly, so that both the error and the untouched
// sink can be examined. A book takes its pages through add() and is complete only after finish();
// its bytes reach the tools through a file in a TempFolder. ScopedEnv sets or clears
// SOURCE_DATE_EPOCH for the date tests.
std::string Card(const std::string& name, const char* size = R"(width="85.6mm" height="54mm")") {
  return std::string(kSvgOpen) + " " + size +
         R"( viewBox="0 0 85.6 54"><rect x="4" y="4" width="30" height="10" fill="#036"/>)"
         R"(<text x="4" y="30" font-family="DejaVu Sans" font-size="6">)" +
         name + "</text></svg>";
}

TEST(Pdf, OnePageWithItsText) {
  SVGFILL_NEED_TOOL("pdftotext");
  TempFolder folder;
  const auto document = MustLoad(Card("Ada Lovelace"));
  ASSERT_TRUE(document);
  const std::string path = folder.write("card.pdf", Pdf(*document));
  EXPECT_EQ(PdfInfo(RunTool("pdfinfo " + path), "Pages"), "1");
  // pdftotext ends each page with a form feed, so the exact match also rules out text from a
  // second page.
  EXPECT_EQ(RunTool("pdftotext " + path + " -"), "Ada Lovelace\n\n\f");
}

TEST(Pdf, BookHasEveryPageInOrderEachOfItsSize) {
  SVGFILL_NEED_TOOL("pdftotext");
  const std::vector<std::string> names{"Ada Lovelace", "Grace Hopper", "Alan Turing"};
  std::string bytes;
  xmltree::StringSink sink(bytes);
  render::PdfBook book(sink);
  for (const std::string& name : names) {
    // The document dies at the end of each pass, before finish(), so the book must not need it
    // once add() has returned.
    const auto document = MustLoad(Card(name));
    ASSERT_TRUE(document);
    ASSERT_FALSE(book.add(*document));
  }
  const auto a6 = MustLoad(Card("Last page", R"(width="105mm" height="148mm")"));
  ASSERT_FALSE(book.add(*a6));
  ASSERT_FALSE(book.finish());

  TempFolder folder;
  const std::string path = folder.write("book.pdf", bytes);
  // Given a page range, pdfinfo prints a size line for each page instead of one for the whole
  // file.
  const std::string info = RunTool("pdfinfo -f 1 -l 4 " + path);
  EXPECT_EQ(PdfInfo(info, "Pages"), "4");
  for (int page = 1; page <= 3; ++page) {
    // pdfinfo pads the page number to four columns, hence the run of spaces in the key. 85.6 mm /
    // 25.4 * 72 gives 242.646 points, and 54 mm gives 153.071.
    EXPECT_EQ(PdfInfo(info, "Page    " + std::to_string(page) + " size"), "242.646 x 153.071 pts");
    const std::string text = RunTool("pdftotext -f " + std::to_string(page) + " -l " +
                                     std::to_string(page) + " " + path + " -");
    EXPECT_EQ(text, names[static_cast<std::size_t>(page - 1)] + "\n\n\f");
  }
  // 105 mm / 25.4 * 72 = 297.638: the last page keeps its own size rather than the first page's.
  EXPECT_EQ(PdfInfo(info, "Page    4 size"), "297.638 x 419.528 pts");
  EXPECT_EQ(RunTool("pdftotext -f 4 -l 4 " + path + " -"), "Last page\n\n\f");
}

TEST(Pdf, BookRefusesNoPagesAndPagesAfterTheEnd) {
  std::string bytes;
  xmltree::StringSink sink(bytes);
  {
    // The block destroys this book before the sink is checked, so its destructor must not write
    // either.
    render::PdfBook empty(sink);
    const Error err = empty.finish();
    EXPECT_EQ(err.kind(), ErrorKind::InvalidArgument);
    EXPECT_EQ(err.message(), "a PDF needs at least one page");
  }
  EXPECT_EQ(bytes, "");  // nothing was written for it
  render::PdfBook book(sink);
  const auto document = MustLoad(Card("x"));
  ASSERT_FALSE(book.add(*document));
  ASSERT_FALSE(book.finish());
  EXPECT_EQ(book.add(*document).message(), "the PDF is finished and takes no more pages");
  EXPECT_EQ(book.finish().message(), "the PDF is finished already");
}

TEST(Pdf, SameBytesOnEveryRunDatedBySourceDateEpoch) {
  SVGFILL_NEED_TOOL("pdfinfo");
  const auto document = MustLoad(Card("Ada Lovelace"));
  ASSERT_TRUE(document);
  TempFolder folder;
  {
    ScopedEnv unset("SOURCE_DATE_EPOCH", nullptr);
    const std::string first = Pdf(*document);
    // A clock's second later: nothing of the time of the run may reach the bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(Pdf(*document), first);
    const std::string info = RunTool("pdfinfo " + folder.write("a.pdf", first));
    EXPECT_EQ(PdfInfo(info, "CreationDate"), "Thu Jan  1 00:00:00 1970 UTC");
    EXPECT_EQ(PdfInfo(info, "ModDate"), "(no ModDate)");
    EXPECT_EQ(PdfInfo(info, "Creator"), "svgfill " SVGFILL_VERSION_STRING);
    EXPECT_EQ(first.find("/ID"), std::string::npos);
  }
  {
    ScopedEnv epoch("SOURCE_DATE_EPOCH", "1700000000");
    const std::string info = RunTool("pdfinfo " + folder.write("b.pdf", Pdf(*document)));
    // 1700000000 is 19675 whole days and 80000 seconds, which is 22:13:20.
    EXPECT_EQ(PdfInfo(info, "CreationDate"), "Tue Nov 14 22:13:20 2023 UTC");
  }
}

TEST(Pdf, SourceDateEpochThatIsNoNumberIsRefused) {
  const auto document = MustLoad(Card("x"));
  ASSERT_TRUE(document);
  // Each side of the last second taken, 9999-12-31 23:59:59.
  for (const char* value : {"", "-1", "12a", " 1", "1e9", "253402300800", "9999999999999"}) {
    SCOPED_TRACE(value);
    ScopedEnv epoch("SOURCE_DATE_EPOCH", value);
    std::string bytes;
    xmltree::StringSink sink(bytes);
    const Error err = render::WritePdf(*document, sink);
    EXPECT_EQ(err.kind(), ErrorKind::InvalidArgument);
    EXPECT_EQ(err.message(), "SOURCE_DATE_EPOCH is \"" + std::string(value) +
                                 "\", not a number of seconds since 1970 up to the year 9999");
    EXPECT_EQ(bytes, "");
  }
  // The two ends of the accepted range; one second past the upper one is refused above.
  for (const char* value : {"0", "253402300799"}) {
    ScopedEnv epoch("SOURCE_DATE_EPOCH", value);
    EXPECT_NE(Pdf(*document), "") << value;
  }
}

// A PDF page's sides run from 3 to 14400 points (200 inches); each side of both ends.
TEST(Pdf, PageSidesWithinWhatPdfAllows) {
  // A null error marks a size that must be drawn; otherwise it is a piece of the expected message.
  // Unitless sizes are CSS pixels of 1/96 inch: 4 * 72 / 96 = 3 points is just allowed, while 3.99
  // gives 2.99 and is refused.
  struct Side {
    const char* size;
    const char* error;
  } const sides[] = {
      {R"(width="4" height="4")", nullptr},  // 3 pt
      {R"(width="3.99" height="100")", "smaller than a PDF page may be (3 pt"},
      {R"(width="200in" height="200in")", nullptr},
      {R"(width="200.01in" height="1in")", "larger than a PDF page may be (200 in, 5080 mm"},
      {R"(width="1in" height="5081mm")", "the page is 25.4 mm x 5081 mm, larger"},
  };
  for (const Side& side : sides) {
    SCOPED_TRACE(side.size);
    const auto document = MustLoad(std::string(kSvgOpen) + " " + side.size + "/>");
    ASSERT_TRUE(document);
    std::string bytes;
    xmltree::StringSink sink(bytes);
    const Error err = render::WritePdf(*document, sink);
    if (!side.error) {
      EXPECT_FALSE(err) << err.message();
      continue;
    }
    // The size comes from the drawing, so the kind is Render, where a bad SOURCE_DATE_EPOCH gives
    // InvalidArgument.
    EXPECT_EQ(err.kind(), ErrorKind::Render);
    EXPECT_NE(err.message().find(side.error), std::string::npos) << err.message();
    EXPECT_EQ(bytes, "");
  }
}

}  // namespace
}  // namespace svgfill::testing
