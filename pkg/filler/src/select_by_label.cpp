#include <new>
#include <stdexcept>

#include "svgfill/filler/fill.h"
#include "svgfill/xmltree/search.h"

namespace svgfill::filler {

SelectResult SelectByLabel(xmltree::XmlNode doc, std::string_view key) {
  try {
    // The label is the attribute recorded with the prefix inkscape; its namespace plays no part.
    return {xmltree::ElementsWithAttribute(doc, "inkscape", "label", key), {}};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return {{}, OutOfMemoryError()};
}

}  // namespace svgfill::filler
