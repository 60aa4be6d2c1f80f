// What --check tells: the template's labels, what each action and column acts on, the rows and
// their paths; as text for people or as one JSON object for scripts and editors.
#pragma once

#include <string>

#include "checks.h"

namespace svgfill::merge {

[[nodiscard]] std::string CheckReport(const filler::Template& filled, const MergePlan& plan,
                                      const Findings& findings);

[[nodiscard]] std::string CheckReportJson(const filler::Template& filled, const MergePlan& plan,
                                          const Findings& findings);

}  // namespace svgfill::merge
