/*
 * Turns one row into its output in a fixed order: the template takes the row's cells, then the
 * image links, then is written as SVG, and drawn output is made from that text. The template lives
 * on from row to row, so every column is set anew each time. Failures are left in result.err, as
 * nothing is returned.
 */
#include "row_maker.h"

#include "checks.h"
#include "image_links.h"
#include "svgfill/xmltree/sinks.h"

namespace svgfill::merge {

namespace {

// Writes the filled document and the line feed svgfill writes after it.
Error WriteSvg(filler::Template& filled, std::string& out) {
  xmltree::StringSink sink(out);
  // A string sink refuses nothing: a failure is the template's, for want of memory.
  if (!filled.write(sink) || !sink.write("\n")) return OutOfMemoryError();
  return {};
}

}  // namespace

void DrawDocument(std::string_view svg, const DrawOptions& options, RowResult& result) {
  render::LoadResult loaded = render::Document::Load(svg, kDrawingFolder);
  if (loaded.err) {
    result.err = std::move(loaded.err);
    return;
  }
  // A book's page is handed over loaded but not drawn, and result.bytes is left alone.
  if (options.book) {
    result.page = std::move(loaded.document);
    return;
  }
  xmltree::StringSink sink(result.bytes);
  result.err = options.kind == OutputKind::Png
                   ? render::WritePng(*loaded.document, options.png(), sink)
                   : render::WritePdf(*loaded.document, sink);
}

RowMaker::RowMaker(std::unique_ptr<filler::Template> filled, DocumentLinks links,
                   const MergePlan& plan, const DrawOptions& options)
    : filled_(std::move(filled)), links_(std::move(links)), plan_(plan), options_(options) {}

void RowMaker::make(std::size_t item, RowResult& result) {
  const RowTable& rows = *plan_.rows;
  const std::uint64_t row = plan_.selected[item];
  auto fail = [&](const Error& err) {
    // Want of memory is not the row's fault and passes unchanged. A render error keeps its kind;
    // others become InvalidArgument, and both get the row's place in front.
    if (err.kind() == ErrorKind::OutOfMemory) {
      result.err = err;
    } else {
      result.err =
          Error(err.kind() == ErrorKind::Render ? ErrorKind::Render : ErrorKind::InvalidArgument,
                rows.name + ": " + rows.place(row) + ": " + UserMessage(err));
    }
  };
  for (std::size_t c = 0; c < rows.columns.size(); ++c) {
    // The checks let only values through that the template takes.
    if (Error err = filled_->set(plan_.firstColumn + c, rows.cell(row, c))) return fail(err);
  }
  if (!links_.idle()) {
    const std::string folder = IsDrawn(options_.kind)
                                   ? std::string(kDrawingFolder)
                                   : AbsolutePath({}, FolderOf(plan_.path(item)));
    if (Error err = links_.apply(*filled_, plan_, row, folder)) return fail(err);
  }
  if (!IsDrawn(options_.kind)) {
    if (Error err = WriteSvg(*filled_, result.bytes)) fail(err);
    return;
  }
  svg_.clear();
  if (Error err = WriteSvg(*filled_, svg_)) return fail(err);
  DrawDocument(svg_, options_, result);
  // fail assigns to result.err, so it gets a copy and not a reference to what it overwrites.
  if (result.err) fail(Error(result.err));
}

}  // namespace svgfill::merge
