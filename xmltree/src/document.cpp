#include "svgfill/xmltree/document.h"

#include "arena.h"

namespace svgfill::xmltree {

Document::Document() : arena_(std::make_unique<Arena>()) {}
Document::~Document() = default;

std::string_view Document::keep(std::string_view text) { return arena_->copy(text); }

}  // namespace svgfill::xmltree
