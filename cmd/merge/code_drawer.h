// The drawer of svgfill-merge's codes: LABEL@code:KIND=PAYLOAD draws the code with
// svgfill::codes (zint) in the place of the labelled rectangle: its x, y, width and height, the
// aspect kept and centred, as one path of the rectangle's fill colour over a background of the
// page's colour, in a group that keeps the rectangle's other attributes (its id, transform and
// label). Built without the codes library (SVGFILL_CODES off), every code is refused saying so.
#pragma once

#include "svgfill/filler/drawer.h"

namespace svgfill::merge {

class CodeDrawer final : public filler::Drawer {
 public:
  [[nodiscard]] Error check(const filler::Action& action, std::string_view value,
                            const filler::DrawnPlace& place) const override;
  [[nodiscard]] Error draw(const filler::Action& action, std::string_view value,
                           const filler::DrawnPlace& place, std::string& out) const override;
};

// Whether this svgfill-merge draws codes.
[[nodiscard]] bool DrawsCodes();

}  // namespace svgfill::merge
