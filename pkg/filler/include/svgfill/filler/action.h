// What a fill changes in the elements that carry a label: their name, their text, one of their
// attributes, one declaration of their style, or whether they are shown.
#pragma once

#include <string>

#include "svgfill/export.h"

namespace svgfill::filler {

enum class ActionKind : unsigned char {
  Rename,     // the element's name becomes the value, a name without a colon
  Text,       // the element's text becomes the value
  Attribute,  // the attribute named `attribute` gets the value, added when it is missing
  // The declaration of property `attribute` in the element's style attribute gets the value,
  // the other declarations staying as they are; an empty value leaves the template's.
  StyleProperty,
  // The element is shown or hidden as Inkscape does it, by display in its style: "yes",
  // "true" or "1" show it (display:inline), "no", "false" or "0" hide it (display:none), in
  // any case of letters; an empty value leaves the template's.
  Visibility,
  // The element is replaced by what the template's Drawer draws for the value (a barcode
  // of kind `attribute`, say); a template read without a drawer refuses it.
  Code,
};

// One action: applied to every element whose inkscape:label is `label` (recorded prefix
// "inkscape", local name "label", the value byte for byte).
struct Action {
  ActionKind kind = ActionKind::Text;
  std::string label;
  // For Attribute: the attribute's name, "href" or with a prefix such as "xlink:href"; the
  // prefix is matched as the tree records it. For StyleProperty: the property's name, such as
  // "fill". For Code: the kind of code, such as "qr". Empty for the other kinds.
  std::string attribute;
  // The value written until the template is given another.
  std::string value;
};

}  // namespace svgfill::filler
