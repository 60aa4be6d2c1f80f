// What draws the elements that Code actions replace: the caller's, so that the filler itself
// needs no library of codes. A template asks its drawer to check each value, as set() checks,
// and to draw it for every document it writes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "svgfill/error.h"
#include "svgfill/export.h"
#include "svgfill/filler/action.h"

namespace svgfill::filler {

// An element that a Code action replaces, as the template has it.
struct DrawnPlace {
  std::string elementName;  // as written, "rect", "svg:rect"
  std::string prefix;       // the element's prefix, "" for none
  // Its attributes in their order: each name as written ("inkscape:label") and its value.
  std::vector<std::pair<std::string, std::string>> attributes;
  // The pagecolor of the document's sodipodi:namedview, and whether it has one.
  std::string pageColour;
  bool hasPageColour = false;
};

class SVGFILL_API Drawer {
 public:
  virtual ~Drawer();
  // Whether `value` can be drawn in `place` for `action`: an InvalidArgument error, without the
  // label (the template adds it), to refuse.
  [[nodiscard]] virtual Error check(const Action& action, std::string_view value,
                                    const DrawnPlace& place) const = 0;
  // The markup that takes the element's place, whole elements well-formed where the element
  // stood (the prefixes it uses declared there), into `out`; written as it is.
  [[nodiscard]] virtual Error draw(const Action& action, std::string_view value,
                                   const DrawnPlace& place, std::string& out) const = 0;
};

}  // namespace svgfill::filler
