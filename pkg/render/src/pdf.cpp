// PDF output: a book of pages on one cairo PDF surface, and a single page as a book of one.
#include <cairo-pdf.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "document_impl.h"
#include "sink_writer.h"
#include "svgfill/version.h"
#include "svgfill/xmltree/names.h"

namespace svgfill::render {

namespace {

// The sides a PDF page may have, in points: the PDF standard's limits for readers.
constexpr double kMinPageSide = 3;
constexpr double kMaxPageSide = 14400;
// SOURCE_DATE_EPOCH up to 9999-12-31 23:59:59 UTC.
constexpr long long kLastEpochSecond = 253402300799LL;

// One point is 25.4/72 mm, so the 3-point minimum prints as "1.05833 mm".
std::string Millimetres(double points) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g mm", points * 25.4 / 72);
  return text;
}

// Compares the shorter side with the minimum and the longer with the maximum, so portrait and
// landscape pages get the same answer. A side of exactly 3 or 14400 points passes.
Error CheckPageSize(const PageSize& page) {
  const double small = page.width < page.height ? page.width : page.height;
  const double large = page.width < page.height ? page.height : page.width;
  const std::string size = Millimetres(page.width) + " x " + Millimetres(page.height);
  if (small < kMinPageSide) {
    return Error(ErrorKind::Render, "the page is " + size +
                                        ", smaller than a PDF page may be (3 pt, about 1.06 mm, "
                                        "a side)");
  }
  if (large > kMaxPageSide) {
    return Error(
        ErrorKind::Render,
        "the page is " + size + ", larger than a PDF page may be (200 in, 5080 mm, a side)");
  }
  return {};
}

// The creation date in the form cairo takes: SOURCE_DATE_EPOCH's, or the start of 1970.
Error CreationDate(std::string& date) {
  long long seconds = 0;
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    const std::string_view text(epoch);
    // Twelve digits are enough for kLastEpochSecond and cannot overflow strtoll. The digit test
    // also refuses the signs and leading spaces that strtoll would accept. A variable set to
    // nothing is an error, unlike one not set at all.
    bool valid = !text.empty() && text.size() <= 12;
    for (char c : text) valid = valid && c >= '0' && c <= '9';
    if (valid) seconds = std::strtoll(epoch, nullptr, 10);
    if (!valid || seconds > kLastEpochSecond) {
      return Error(ErrorKind::InvalidArgument,
                   "SOURCE_DATE_EPOCH is " + xmltree::QuoteString(text) +
                       ", not a number of seconds since 1970 up to the year 9999");
    }
  }
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  date = text;
  return {};
}

}  // namespace

struct PdfBook::Impl {
  explicit Impl(OutputSink& out) : writer(out) {}
  ~Impl() {
    // A book not finished: cairo would write the rest while it is destroyed.
    if (!finished) writer.close();
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  Error open(const PageSize& page) {
    std::string date;
    if (Error err = CreationDate(date)) return err;
    surface.reset(
        cairo_pdf_surface_create_for_stream(&SinkWriter::Write, &writer, page.width, page.height));
    if (const cairo_status_t status = cairo_surface_status(surface.get())) {
      return CairoError(status);
    }
    // Without a date given here the file would carry the current time, and the same pages would
    // give different bytes from run to run.
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                   "svgfill " SVGFILL_VERSION_STRING);
    return {};
  }

  Error add(const Document::Impl& document, const PageSize& page) {
    if (Error err = CheckPageSize(page)) return err;
    if (!surface) {
      if (Error err = open(page)) return err;
    } else {
      // Applies to the page about to be drawn, so it has to come before any drawing on it; the
      // first page got its size from open().
      cairo_pdf_surface_set_size(surface.get(), page.width, page.height);
    }
    CairoPtr cr(cairo_create(surface.get()));
    if (Error err = DrawPage(document, cr.get(), kPointsPerPixel, kPointsPerPixel)) return err;
    cairo_show_page(cr.get());
    // cairo's drawing calls return nothing: an error sticks to the context and is read here,
    // before the page is counted.
    if (const cairo_status_t status = cairo_status(cr.get())) return CairoError(status);
    ++pages;
    return {};
  }

  Error finish() {
    // With no page there may be no surface either, so this test also keeps a null pointer from
    // cairo.
    if (pages == 0) return Error(ErrorKind::InvalidArgument, "a PDF needs at least one page");
    // cairo writes the rest of the PDF into `writer` here, and the writer may still hold the end
    // of it; flushing before this call would lose that tail.
    cairo_surface_finish(surface.get());
    finished = true;
    if (const cairo_status_t status = cairo_surface_status(surface.get())) {
      return CairoError(status);
    }
    if (!writer.flush()) return CairoError(CAIRO_STATUS_WRITE_ERROR);
    return {};
  }

  // Declared before `surface` because members are destroyed in reverse order: cairo may still call
  // the writer while its surface is destroyed.
  SinkWriter writer;
  SurfacePtr surface;  // made with the first page, whose size it needs
  Error failure;       // the first error, which every later call gives
  std::size_t pages = 0;
  bool finished = false;
};

PdfBook::PdfBook(OutputSink& out) noexcept {
  try {
    impl_ = std::make_unique<Impl>(out);
  } catch (const std::bad_alloc&) {
    // add() and finish() then report it.
  }
}

PdfBook::~PdfBook() = default;

Error PdfBook::add(const Document& document) {
  if (!impl_) return OutOfMemoryError();
  if (impl_->failure) return impl_->failure;
  if (impl_->finished) {
    return Error(ErrorKind::InvalidArgument, "the PDF is finished and takes no more pages");
  }
  try {
    impl_->failure = impl_->add(DocumentAccess::Of(document), document.pageSize());
  } catch (const std::bad_alloc&) {
    impl_->failure = OutOfMemoryError();
  }
  return impl_->failure;
}

Error PdfBook::finish() {
  if (!impl_) return OutOfMemoryError();
  if (impl_->failure) return impl_->failure;
  if (impl_->finished) return Error(ErrorKind::InvalidArgument, "the PDF is finished already");
  // The error for an empty book is kept as well, so an add() after it gives the same error.
  impl_->failure = impl_->finish();
  return impl_->failure;
}

// If add() fails, the book's destructor closes the writer, so what cairo writes while it is torn
// down does not reach `out`.
Error WritePdf(const Document& document, OutputSink& out) {
  PdfBook book(out);
  if (Error err = book.add(document)) return err;
  return book.finish();
}

}  // namespace svgfill::render
