// What --check tells: the template's labels, what each action and column acts on, the rows and
// their paths; as text for people or as one JSON object for scripts and editors.
#pragma once

#include <string>
#include <vector>

#include "checks.h"
#include "output_kind.h"

namespace svgfill::merge {

// What is written, as the checks found it.
struct OutputFacts {
  OutputKind kind = OutputKind::Svg;
  bool book = false;  // one PDF of many pages
  // The font families the template asks for that no installed font has.
  const std::vector<std::string>& missingFonts;
  bool sharded = false;  // --shard: the paths and counts are those of its slice
};

[[nodiscard]] std::string CheckReport(const filler::Template& filled, const MergePlan& plan,
                                      const Findings& findings, const OutputFacts& output);

[[nodiscard]] std::string CheckReportJson(const filler::Template& filled, const MergePlan& plan,
                                          const Findings& findings, const OutputFacts& output);

}  // namespace svgfill::merge
