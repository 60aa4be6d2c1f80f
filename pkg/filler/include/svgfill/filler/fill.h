// Filling an SVG template: every element whose inkscape:label equals a key of the fill table
// is renamed to that key's value, and the whole document is written back out.
//
// Threads: Fill may run in several threads at once, each call on its own stream; a table may
// be shared by them, as Fill only reads it. Memory: an allocation that fails inside Fill or
// SelectByLabel comes back as an Error of kind ErrorKind::OutOfMemory, "out of memory"; nothing
// is thrown.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/byte_source.h"
#include "svgfill/error.h"
#include "svgfill/export.h"
#include "svgfill/output_sink.h"
#include "svgfill/xmltree/node.h"

namespace svgfill::filler {

// Label to value; each label once. Entries are applied in no promised order.
using FillTable = std::map<std::string, std::string, std::less<>>;

struct FillResult {
  std::string filledSvg;  // the whole document as written; empty when it could not be read
  Error err;              // empty on success
};

// Reads `svg` (to its end, without closing it), fills it with `data` and writes it back.
// Errors: the reader's, unchanged, with empty text; or, before anything is read, an
// InvalidArgument error for a value that is not an XML name (it could not stand as a tag name).
[[nodiscard]] SVGFILL_API FillResult Fill(ByteSource& svg, const FillTable& data);

// The same, writing the document to `out` in pieces as it is formed instead of returning it, so
// that it is never held whole. Nothing is written when an error comes back but Write.
// Errors: those of Fill above, OutOfMemory also when the writer's own buffer could not be had;
// Write ("the output refused the document") when `out` refused a piece, after which nothing
// more is written.
[[nodiscard]] SVGFILL_API Error Fill(ByteSource& svg, const FillTable& data, OutputSink& out);

struct SelectResult {
  std::vector<xmltree::XmlNode> nodes;  // each selected element once, in document order
  Error err;                            // OutOfMemory when the list could not be held
};

// Every element below `doc` carrying an attribute with recorded prefix "inkscape", local name
// "label" and a value equal to `key`, byte for byte. The key is compared, never interpreted.
// Nothing is thrown.
[[nodiscard]] SVGFILL_API SelectResult SelectByLabel(xmltree::XmlNode doc, std::string_view key);

}  // namespace svgfill::filler
