// The two ways svgfill-merge runs: one document, or one document per row of a CSV file.
#pragma once

#include "arguments.h"
#include "svgfill/error.h"

namespace svgfill::merge {

// Fills the template with the command line's actions and writes it to -o FILE or standard
// output (also for -o -), followed by a line feed.
[[nodiscard]] Error WriteOneDocument(const Arguments& args);

// Reads the rows' header, then the template once, then fills and writes one document per row
// to the path that the pattern gives it. The first error ends the merge; the files of the rows
// before it stay, complete.
[[nodiscard]] Error WriteDocumentPerRow(const Arguments& args);

}  // namespace svgfill::merge
