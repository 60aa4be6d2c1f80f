// Rows from JSON: an array of objects, or JSON Lines (one object a line), parsed with
// simdjson's On-Demand API. The first object's keys are the columns, in their order; every
// other object has the same keys, in any order. A value is a string (unescaped), a number (as
// written), true, false or null (an empty cell); an object or an array is refused.
#pragma once

#include "row_table.h"

namespace svgfill::merge {

// Whether this svgfill-merge was built with simdjson and reads JSON.
[[nodiscard]] bool JsonRowsAvailable();

// Reads the whole UTF-8 text of `text` into `table` (its name set). `offsetBase` is what the
// file holds before the text (a byte-order mark), so that offsets in messages are the file's.
// Errors name the row and the byte, counted from 1: "people.json: row 3 (byte 120): ...".
[[nodiscard]] Error ReadJsonRows(ByteSource& text, bool lines, long long offsetBase,
                                 RowTable& table);

}  // namespace svgfill::merge
