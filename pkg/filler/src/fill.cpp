#include "svgfill/filler/fill.h"

#include <memory>
#include <new>
#include <stdexcept>

#include "action_check.h"
#include "svgfill/xmltree/document.h"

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

// Reads the document and applies the table; the error of the first entry whose selection
// failed comes back with the tree in its state at that moment.
struct Filled {
  std::unique_ptr<xmltree::Document> document;
  Error err;
};

Filled ReadAndFill(ByteSource& svg, const FillTable& data) {
  if (Error err = CheckValues(data)) return {nullptr, std::move(err)};
  xmltree::ParseResult parsed = xmltree::ParseDocument(svg);
  if (parsed.err) return {nullptr, std::move(parsed.err)};
  xmltree::Document& doc = *parsed.document;
  for (const auto& [key, value] : data) {
    SelectResult selected = SelectByLabel(doc.root(), key);
    if (selected.err) return {std::move(parsed.document), std::move(selected.err)};
    for (xmltree::XmlNode node : selected.nodes) {
      if (Error err = doc.setData(node, value)) return {nullptr, std::move(err)};
    }
  }
  return {std::move(parsed.document), {}};
}

FillResult FillDocument(ByteSource& svg, const FillTable& data) {
  Filled filled = ReadAndFill(svg, data);
  if (filled.document == nullptr) return {{}, std::move(filled.err)};
  // The tree is not needed after this: its texts are released as they are written.
  xmltree::OutputResult written = xmltree::OutputAndReleaseDocument(std::move(filled.document));
  if (written.err) return {{}, std::move(written.err)};
  return {std::move(written.text), std::move(filled.err)};
}

}  // namespace

FillResult Fill(ByteSource& svg, const FillTable& data) {
  try {
    return FillDocument(svg, data);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return {{}, OutOfMemoryError()};
}

Error Fill(ByteSource& svg, const FillTable& data, OutputSink& out) {
  try {
    Filled filled = ReadAndFill(svg, data);
    if (filled.err) return std::move(filled.err);
    // Write when `out` refused a piece; OutOfMemory when the writer's own buffer could not be had.
    return xmltree::WriteDocument(filled.document->root(), out);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return OutOfMemoryError();
}

}  // namespace svgfill::filler
