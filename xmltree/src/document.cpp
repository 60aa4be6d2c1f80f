#include "svgfill/xmltree/document.h"

#include "arena.h"
#include "text_store.h"

namespace svgfill::xmltree {

Document::Document()
    : arena_(std::make_unique<Arena>()), texts_(std::make_unique<TextStore>()) {}
Document::~Document() = default;

std::string_view Document::keep(std::string_view text) { return arena_->copy(text); }

}  // namespace svgfill::xmltree
