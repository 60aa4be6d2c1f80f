#include "svgfill/filler/fill.h"

#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/names.h"

namespace svgfill::filler {

namespace {

// A value becomes an element's tag name as it stands, so one that is no XML name would make
// the written document malformed.
Error CheckValues(const FillTable& data) {
  for (const auto& [key, value] : data) {
    if (!xmltree::IsValidXmlName(value)) {
      return Error(ErrorKind::InvalidArgument,
                   "filler: the value for label \"" + key + "\" is not a valid XML name: \"" +
                       value + "\"");
    }
  }
  return {};
}

FillResult FillDocument(ByteSource& svg, const FillTable& data) {
  if (Error err = CheckValues(data)) return {{}, std::move(err)};

  xmltree::ParseResult parsed = xmltree::ParseDocument(svg);
  if (parsed.err) return {{}, std::move(parsed.err)};
  xmltree::Document& doc = *parsed.document;

  for (const auto& [key, value] : data) {
    SelectResult selected = SelectByLabel(*doc.root(), key);
    if (selected.err) {
      xmltree::OutputResult written = xmltree::OutputDocument(*doc.root());
      if (written.err) return {{}, std::move(written.err)};
      return {std::move(written.text), std::move(selected.err)};
    }
    std::string_view name = doc.keep(value);
    for (xmltree::XmlNode* node : selected.nodes) node->data = name;
  }
  // The tree is not needed after this: its texts are released as they are written.
  xmltree::OutputResult written = xmltree::OutputAndReleaseDocument(std::move(parsed.document));
  return {std::move(written.text), std::move(written.err)};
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

}  // namespace svgfill::filler
