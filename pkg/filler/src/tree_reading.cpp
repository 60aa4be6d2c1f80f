/*
 * Steps through an element's attributes, counting their places, and tests an element for a given
 * label.
 */
#include "tree_reading.h"

namespace svgfill::filler::reading {

using xmltree::XmlAttr;

bool AttributeCursor::next(AttributeView& out) {
  if (!started_) {
    const xmltree::XmlAttrList list = element_.attrs();
    at_ = list.begin();
    end_ = list.end();
    started_ = true;
  }
  if (at_ == end_) return false;
  const XmlAttr a = *at_;
  out = {a.space, a.local, a.value, index_, a.namespaceUri};
  ++at_;
  ++index_;
  return true;
}

bool CarriesLabel(xmltree::XmlNode element, std::string_view key) {
  for (const XmlAttr& a : element.attrs()) {
    // The prefix is compared as recorded, so a label under another prefix bound to the same
    // namespace does not match.
    if (a.local == "label" && a.space == "inkscape" && a.value == key) return true;
  }
  return false;
}

}  // namespace svgfill::filler::reading
