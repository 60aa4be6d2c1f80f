// Loading a document into librsvg from memory, with the checks that librsvg leaves out, and
// drawing its page.
#include <gio/gio.h>

#include <new>
#include <string>

#include "document_facts.h"
#include "document_impl.h"
#include "image_links.h"
#include "page_size.h"
#include "renderer_message.h"

namespace svgfill::render {

namespace {

// The file the document is taken to be, so that librsvg resolves relative links from `folder`.
GObjectPtr<GFile> BaseFile(const std::string& folder) {
  // Neither call touches the disk, so document.svg need not exist. With the folder "icons" the
  // base is icons/document.svg, and a link to a.png then means icons/a.png.
  GObjectPtr<GFile> directory(g_file_new_for_path(folder.c_str()));
  return GObjectPtr<GFile>(g_file_get_child(directory.get(), "document.svg"));
}

// Resolves the folder once for all links, and not at all when there are none. The first link that
// fails ends the check, so one error is reported even if several links are bad.
Error CheckImages(const DocumentFacts& facts, std::string_view baseFolder) {
  if (facts.imageLinks.empty()) return {};
  const BaseFolder base = ResolveBaseFolder(baseFolder);
  for (const std::string& href : facts.imageLinks) {
    if (Error err = CheckImageLink(href, base)) return err;
  }
  return {};
}

// Joins two views of the page's size: the lengths as librsvg understood them and the attributes as
// ReadDocumentFacts found them in the text. The texts stay unset when that reader refused the
// document.
SizeInputs SizeInputsOf(RsvgHandle* handle, const DocumentFacts& facts) {
  SizeInputs in;
  in.inPixels = rsvg_handle_get_intrinsic_size_in_pixels(handle, &in.widthPx, &in.heightPx) != 0;
  gboolean hasWidth = FALSE;
  gboolean hasHeight = FALSE;
  gboolean hasViewBox = FALSE;
  RsvgRectangle viewBox{0, 0, 0, 0};
  rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &in.width, &hasHeight, &in.height,
                                       &hasViewBox, &viewBox);
  in.hasViewBox = hasViewBox != 0;
  in.viewBoxWidth = viewBox.width;
  in.viewBoxHeight = viewBox.height;
  in.widthText = facts.width;
  in.heightText = facts.height;
  return in;
}

}  // namespace

// Both are defined here because destroying the unique_ptr needs the complete Impl, which
// document_impl.h supplies.
Document::Document(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
Document::~Document() = default;

// Converts CSS pixels to points: a page 96 pixels wide is 72 points wide.
PageSize Document::pageSize() const noexcept {
  return {impl_->widthPx * kPointsPerPixel, impl_->heightPx * kPointsPerPixel};
}

// Each step returns on its own error, and a Document is built only after the image and size checks
// have passed, so a result holds either a document or an error.
LoadResult Document::Load(std::string_view svg, std::string_view baseFolder) {
  try {
    const std::string folder = baseFolder.empty() ? std::string(".") : std::string(baseFolder);
    // The path goes to C functions that stop at a NUL, so they would use a shorter name than the
    // one given.
    if (folder.find('\0') != std::string::npos) {
      return {nullptr, Error(ErrorKind::InvalidArgument, "the base folder's name holds a NUL")};
    }
    // The stream reads the caller's bytes where they are; librsvg has read them all on return.
    GObjectPtr<GInputStream> stream(
        g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr));
    GObjectPtr<GFile> base = BaseFile(folder);
    GError* failure = nullptr;
    GObjectPtr<RsvgHandle> handle(rsvg_handle_new_from_stream_sync(
        stream.get(), base.get(), RSVG_HANDLE_FLAG_KEEP_IMAGE_DATA, nullptr, &failure));
    // On failure librsvg hands over the GError, and the owner frees it once the message has been
    // copied.
    if (!handle) {
      GErrorPtr owned(failure);
      return {nullptr, Error(ErrorKind::Render, "the document cannot be drawn: " +
                                                    RendererMessage(owned ? owned->message : ""))};
    }
    // Must come before the size is asked for, since physical units are turned into pixels with it:
    // at 96 a width of 1in is 96 pixels.
    rsvg_handle_set_dpi(handle.get(), 96);

    DocumentFacts facts;
    // A document this reader refuses is no error here; loading goes on with empty facts.
    if (Error err = ReadDocumentFacts(svg, facts)) return {nullptr, std::move(err)};
    if (Error err = CheckImages(facts, folder)) return {nullptr, std::move(err)};

    PixelSize size;
    if (Error err = ComputePageSize(SizeInputsOf(handle.get(), facts), size)) {
      return {nullptr, std::move(err)};
    }
    auto impl = std::make_unique<Impl>();
    impl->handle = std::move(handle);
    impl->widthPx = size.width;
    impl->heightPx = size.height;
    return {std::unique_ptr<Document>(new Document(std::move(impl))), {}};
  } catch (const std::bad_alloc&) {
    return {nullptr, OutOfMemoryError()};
  }
}

// The viewport is given in CSS pixels and the scale maps it to the surface, so a surface measured
// in points would take 0.75 for both factors.
Error DrawPage(const Document::Impl& document, cairo_t* cr, double scaleX, double scaleY) {
  cairo_save(cr);
  cairo_scale(cr, scaleX, scaleY);
  const RsvgRectangle viewport{0, 0, document.widthPx, document.heightPx};
  GError* failure = nullptr;
  const bool drawn =
      rsvg_handle_render_document(document.handle.get(), cr, &viewport, &failure) != 0;
  // Runs before the failure is looked at, so the caller gets its own transformation back either
  // way.
  cairo_restore(cr);
  if (!drawn) {
    GErrorPtr owned(failure);
    return Error(ErrorKind::Render,
                 "the document cannot be drawn: " + RendererMessage(owned ? owned->message : ""));
  }
  // A cairo context keeps its first error and ignores later drawing, so one look at the end is
  // enough.
  const cairo_status_t status = cairo_status(cr);
  return status == CAIRO_STATUS_SUCCESS ? Error() : CairoError(status);
}

Error CairoError(cairo_status_t status) {
  if (status == CAIRO_STATUS_NO_MEMORY) return OutOfMemoryError();
  if (status == CAIRO_STATUS_WRITE_ERROR) {
    return Error(ErrorKind::Write, "the output refused the drawing's bytes");
  }
  return Error(ErrorKind::Render,
               std::string("cannot draw the page: ") + cairo_status_to_string(status));
}

}  // namespace svgfill::render
