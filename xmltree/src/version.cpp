/*
 * Makes SVGFILL_VERSION_STRING available through a call that returns a non-owning view.
 */
#include "svgfill/version.h"

namespace svgfill {

std::string_view Version() noexcept {
  return SVGFILL_VERSION_STRING;
}

}  // namespace svgfill
