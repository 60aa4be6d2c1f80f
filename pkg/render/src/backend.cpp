/*
 * Reports the renderer as present and names the librsvg and cairo libraries at the versions the
 * running process has loaded.
 */
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <string>

#include "svgfill/render/render.h"

namespace svgfill::render {

bool BuiltIn() noexcept {
  return true;
}

std::string Backend() {
  return "librsvg " + std::to_string(rsvg_major_version) + "." +
         std::to_string(rsvg_minor_version) + "." + std::to_string(rsvg_micro_version) +
         ", cairo " + cairo_version_string();
}

}  // namespace svgfill::render
