#include "svgfill/filler/fill.h"

#include "action_check.h"
#include "svgfill/xmltree/document.h"
#include "tree_edits.h"

namespace svgfill::filler {

namespace {

// A value becomes an element's tag name as it stands, so one that is no XML name without a
// colon would make the written document malformed.
Error CheckValues(const FillTable& data) {
  for (const auto& [key, value] : data) {
    if (Error err = CheckElementName(key, value)) return err;
  }
  return {};
}

}  // namespace

FillResult Fill(ByteSource& svg, const FillTable& data) {
  if (Error err = CheckValues(data)) return {{}, std::move(err)};

  xmltree::ParseResult parsed = xmltree::ParseDocument(svg);
  if (parsed.err) return {{}, std::move(parsed.err)};
  xmltree::Document& doc = *parsed.document;

  for (const auto& [key, value] : data) {
    SelectResult selected = SelectByLabel(*edits::Root(doc), key);
    if (selected.err) return {xmltree::OutputDocument(*doc.root()), std::move(selected.err)};
    std::string_view name = doc.keep(value);
    for (edits::NodeRef node : selected.nodes) edits::SetName(node, name);
  }
  // The tree is not needed after this: its texts are released as they are written.
  return {xmltree::OutputAndReleaseDocument(std::move(parsed.document)), {}};
}

}  // namespace svgfill::filler
