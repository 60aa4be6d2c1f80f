// Where each action of a template writes its value: found in one walk over the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "svgfill/error.h"
#include "svgfill/filler/action.h"
#include "svgfill/filler/template_facts.h"
#include "svgfill/xmltree/document.h"
#include "tree_edits.h"

namespace svgfill::filler {

// One place an action writes to: an element to rename, a text node to set, or the attribute
// at `attribute` of an element.
struct Place {
  edits::NodeRef node;
  std::size_t attribute = 0;
};

struct Places {
  std::vector<Place> places;        // grouped by action, in the actions' order
  std::vector<std::size_t> starts;  // action i's places: [starts[i], starts[i + 1])
  std::vector<LabelFacts> labels;   // every label of the document, in the order first carried
  std::vector<ActionFacts> facts;   // one per action
  Error err;
};

// An element carries a label through an attribute with local name "label" in Inkscape's
// namespace, whatever its prefix, or with the prefix "inkscape" (as svgfill's own fill reads
// labels).
// Resolves `actions` (already checked) in `doc`, gathers the facts of the template, and prepares the tree for them: text nodes
// that only become empty are emptied, CDATA sections that are set become text, and missing
// text nodes and attributes are added. The work is linear in the size of the tree and of the
// actions, however the labels nest.
// Errors: InvalidArgument for an attribute to add whose prefix is not declared where it is
// added; the tree may then have been partly prepared.
[[nodiscard]] Places FindPlaces(xmltree::Document& doc, std::span<const Action> actions);

}  // namespace svgfill::filler
