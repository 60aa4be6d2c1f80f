// What a fill changes in the elements that carry a label: their name, their text or one of
// their attributes.
#pragma once

#include <string>

#include "svgfill/export.h"

namespace svgfill::filler {

enum class ActionKind : unsigned char {
  Rename,     // the element's name becomes the value, a name without a colon
  Text,       // the element's text becomes the value
  Attribute,  // the attribute named `attribute` gets the value, added when it is missing
};

// One action: applied to every element whose inkscape:label is `label` (recorded prefix
// "inkscape", local name "label", the value byte for byte).
struct Action {
  ActionKind kind = ActionKind::Text;
  std::string label;
  // For Attribute: the attribute's name, "href" or with a prefix such as "xlink:href"; the
  // prefix is matched as the tree records it. Empty for the other kinds.
  std::string attribute;
  // The value written until the template is given another.
  std::string value;
};

}  // namespace svgfill::filler
