// What one thread makes of a row: the template filled with the row's values and its image
// links, written as SVG, and for print-ready output drawn as a PDF, a PNG or a book's page.
// Each thread has a maker of its own, with its own template and links, since a template is
// filled by one thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "document_links.h"
#include "ordered_pipeline.h"
#include "output_kind.h"
#include "svgfill/filler/template.h"
#include "svgfill/render/render.h"

namespace svgfill::merge {

struct DrawOptions {
  OutputKind kind = OutputKind::Svg;
  bool book = false;  // pages for one PDF, drawn by the caller in order
  std::string background;
  double dpi = 96;

  [[nodiscard]] render::PngOptions png() const { return {dpi, background}; }
};

// The folder from which a drawn document's links resolve: the root, so that every link, made
// absolute in the document's text, reaches the file the checks found.
inline constexpr std::string_view kDrawingFolder = "/";

// Draws the SVG document `svg` as `options` ask into `result`: its bytes, or for a book its
// page. Errors are the render library's, about the document (the caller names the row).
void DrawDocument(std::string_view svg, const DrawOptions& options, RowResult& result);

class RowMaker {
 public:
  // `filled` and `links` are this maker's alone; `plan` and `options` are shared, and read
  // only, while rows are made.
  RowMaker(std::unique_ptr<filler::Template> filled, DocumentLinks links, const MergePlan& plan,
           const DrawOptions& options);

  // Fills and writes (and draws) the row plan.selected[item]. Errors name the row: "rows.csv:
  // row 3 (line 4): the document cannot be drawn: ..."; OutOfMemory as it is.
  void make(std::size_t item, RowResult& result);

  // Gives the template back, with the values of the last row made.
  [[nodiscard]] std::unique_ptr<filler::Template> release() { return std::move(filled_); }

 private:
  std::unique_ptr<filler::Template> filled_;
  DocumentLinks links_;
  const MergePlan& plan_;
  const DrawOptions& options_;
  std::string svg_;  // the filled document, for drawing; its storage is reused
};

}  // namespace svgfill::merge
