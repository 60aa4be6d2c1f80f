// The interface of a build without librsvg and cairo: every call that would draw, or look up
// fonts, says that this build cannot, so that its callers need no build of their own.
#include "svgfill/render/fonts.h"
#include "svgfill/render/render.h"

namespace svgfill::render {

namespace {

Error NotBuiltIn() {
  return Error(ErrorKind::Render,
               "this build of svgfill cannot draw documents: it was built without librsvg and "
               "cairo");
}

}  // namespace

struct Document::Impl {};
struct PdfBook::Impl {};

bool BuiltIn() noexcept {
  return false;
}
std::string Backend() {
  return "none";
}

Document::Document(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
Document::~Document() = default;
PageSize Document::pageSize() const noexcept {
  return {};
}
LoadResult Document::Load(std::string_view, std::string_view) {
  return {nullptr, NotBuiltIn()};
}

Error WritePdf(const Document&, OutputSink&) {
  return NotBuiltIn();
}
Error CheckPngOptions(const PngOptions&) {
  return NotBuiltIn();
}
Error WritePng(const Document&, const PngOptions&, OutputSink&) {
  return NotBuiltIn();
}

PdfBook::PdfBook(OutputSink&) noexcept {}
PdfBook::~PdfBook() = default;
Error PdfBook::add(const Document&) {
  return NotBuiltIn();
}
Error PdfBook::finish() {
  return NotBuiltIn();
}

Error AddFontFolder(std::string_view) {
  return NotBuiltIn();
}
MissingFontsResult MissingFonts(std::string_view) {
  return {{}, NotBuiltIn()};
}

}  // namespace svgfill::render
