/*
 * Parses the SVG text and passes once over its nodes, copying out the root's size attributes and
 * the link of each image element. The namespace constants keep out elements and attributes of the
 * same name from other vocabularies. The facts are cleared first and marked as read only at the
 * end, so a partly filled result is not taken for a full one.
 */
#include "document_facts.h"

#include <cstdint>
#include <new>

#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/sources.h"

namespace svgfill::render {

namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";

void ReadImage(xmltree::XmlNode image, DocumentFacts& facts) {
  std::optional<std::string_view> href;
  std::optional<std::string_view> xlinkHref;
  for (const xmltree::XmlAttr attr : image.attrs()) {
    if (attr.local != "href") continue;
    if (attr.namespaceUri.empty()) href = attr.value;
    if (attr.namespaceUri == kXlinkNamespace) xlinkHref = attr.value;
  }
  // As in SVG 2, a plain href wins over xlink:href.
  if (href) {
    facts.imageLinks.emplace_back(*href);
  } else if (xlinkHref) {
    facts.imageLinks.emplace_back(*xlinkHref);
  }
}

}  // namespace

Error ReadDocumentFacts(std::string_view svg, DocumentFacts& facts) {
  facts = DocumentFacts();
  xmltree::MemorySource source(svg);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  if (parsed.err) {
    if (parsed.err.kind() == ErrorKind::OutOfMemory) return std::move(parsed.err);
    // The refusal is passed on through read, which is still false, and not as an error.
    return {};
  }
  try {
    xmltree::Document& document = *parsed.document;
    bool rootSeen = false;
    // The nodes in document order, without a walk whose depth the document sets.
    for (std::uint32_t i = 0; i < document.nodeCount(); ++i) {
      const xmltree::XmlNode node = document.nodeAt(i);
      if (node.kind() != xmltree::NodeKind::Element) continue;
      // In document order the first element is the root, so a width on any later element is
      // ignored.
      if (!rootSeen) {
        rootSeen = true;
        for (const xmltree::XmlAttr attr : node.attrs()) {
          if (!attr.namespaceUri.empty()) continue;
          if (attr.local == "width") facts.width = std::string(attr.value);
          if (attr.local == "height") facts.height = std::string(attr.value);
        }
      }
      if (node.data() == "image" && node.namespaceUri() == kSvgNamespace) ReadImage(node, facts);
    }
  } catch (const std::bad_alloc&) {
    // Drops what was gathered before memory ran out.
    facts = DocumentFacts();
    return OutOfMemoryError();
  }
  facts.read = true;
  return {};
}

}  // namespace svgfill::render
