// Drawing filled SVG documents as print-ready pages: a PDF per document, one PDF of many pages,
// or a PNG image, through librsvg and cairo.
//
// Errors are values, never exceptions or prints; their messages speak of the document, its page
// and its images. Kinds: Render (the document cannot be drawn: refused by the renderer, a page
// size that cannot be printed, an image that cannot be reached, a failure while drawing, or a
// build without rendering), InvalidArgument (an option or SOURCE_DATE_EPOCH), OutOfMemory, and
// Write (the sink refused bytes; the sink knows why).
// Threads: documents, books and sinks are used by one thread at a time; different ones may be
// drawn in several threads at once, and give the same bytes as when drawn one after another.
// Bytes: the same document and options give the same bytes on every run; a PDF's creation date
// is SOURCE_DATE_EPOCH's when that is set, 1970-01-01 00:00:00 UTC otherwise.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "svgfill/error.h"
#include "svgfill/export.h"
#include "svgfill/output_sink.h"

namespace svgfill::render {

// True when this build draws; without librsvg and cairo every call here fails with Render.
[[nodiscard]] SVGFILL_API bool BuiltIn() noexcept;

// What draws, such as "librsvg 2.54.7, cairo 1.16.0", or "none" in a build without rendering.
[[nodiscard]] SVGFILL_API std::string Backend();

// A page's size in points (1/72 inch).
struct PageSize {
  double width = 0;
  double height = 0;
};

class Document;
struct DocumentAccess;

struct LoadResult {
  std::unique_ptr<Document> document;  // null when `err` is set
  Error err;
};

// An SVG document read by the renderer, ready to be drawn any number of times.
class SVGFILL_API Document {
 public:
  // Reads `svg` (needed during the call only); relative image links resolve from `baseFolder`
  // (empty: the working folder), below which every image linked as a file must lie.
  [[nodiscard]] static LoadResult Load(std::string_view svg, std::string_view baseFolder);

  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The page, from the root's width and height at 96 pixels per inch, or from its viewBox.
  [[nodiscard]] PageSize pageSize() const noexcept;

  struct Impl;

 private:
  friend struct DocumentAccess;
  explicit Document(std::unique_ptr<Impl> impl) noexcept;
  std::unique_ptr<Impl> impl_;
};

// Writes `document` as a PDF of one page of its size to `out`.
[[nodiscard]] SVGFILL_API Error WritePdf(const Document& document, OutputSink& out);

struct PngOptions {
  double dpi = 96;              // pixels per inch; 96 gives one pixel per CSS pixel
  std::string_view background;  // a CSS colour (white, #fff, rgb(255,255,255)); empty: transparent
};

// Checks `options` as WritePng would, so that a bad option is refused before any drawing.
[[nodiscard]] SVGFILL_API Error CheckPngOptions(const PngOptions& options);

// Writes `document` as a PNG image to `out`: its page at `options.dpi`, each side rounded to
// whole pixels, on the background colour, or transparent without one.
[[nodiscard]] SVGFILL_API Error WritePng(const Document& document, const PngOptions& options,
                                         OutputSink& out);

// One PDF built page by page: opened on a sink, given pages in order, then finished.
class SVGFILL_API PdfBook {
 public:
  // Writes to `out`, which must outlive the book.
  explicit PdfBook(OutputSink& out) noexcept;
  // Without finish() the sink has taken an unfinished PDF, to be thrown away.
  ~PdfBook();
  PdfBook(const PdfBook&) = delete;
  PdfBook& operator=(const PdfBook&) = delete;

  // Draws `document` as the next page, of its own size. After an error the book takes no more.
  [[nodiscard]] Error add(const Document& document);
  // Writes the end of the PDF; a book without pages is refused (InvalidArgument).
  [[nodiscard]] Error finish();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace svgfill::render
