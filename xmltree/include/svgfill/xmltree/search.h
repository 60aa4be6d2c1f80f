// Finding elements in a tree by an attribute.
#pragma once

#include <string_view>
#include <vector>

#include "svgfill/export.h"
#include "svgfill/xmltree/node.h"

namespace svgfill::xmltree {

// Every element in the subtree below `top` (not `top` itself) that has an attribute whose
// recorded prefix is `space`, whose local name is `local` and whose value is `value`, byte for
// byte; each once, in document order. Nothing in the arguments is interpreted. A walk without
// recursion, however deep the tree.
[[nodiscard]] SVGFILL_API std::vector<XmlNode> ElementsWithAttribute(XmlNode top,
                                                                     std::string_view space,
                                                                     std::string_view local,
                                                                     std::string_view value);

}  // namespace svgfill::xmltree
