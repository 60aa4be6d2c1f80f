#include "version.h"

namespace svgfill::merge {

// SVGFILL_MERGE_VERSION is the project's version, defined by the build.
std::string_view Version() { return SVGFILL_MERGE_VERSION; }

}  // namespace svgfill::merge
