// Where each action of a template writes its value: found in one walk over the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "line_layout.h"
#include "style_declarations.h"
#include "svgfill/error.h"
#include "svgfill/filler/action.h"
#include "svgfill/filler/drawer.h"
#include "svgfill/filler/template_facts.h"
#include "svgfill/xmltree/document.h"

namespace svgfill::filler {

enum class PlaceKind : std::uint8_t {
  Name,       // an element to rename
  Text,       // a text node that takes the whole value
  FirstLine,  // a text node that takes the value's first line
  Attribute,  // the attribute at `attribute` of an element
  Style,      // the style attribute at `attribute`, which styles[group] writes
  Lines,      // a text node (added last to an element) where layouts[group] writes the lines
              // after the first as elements
  Drawn,      // an element that the drawer replaces, as drawn[group] describes it
};

struct Place {
  xmltree::XmlNode node;
  std::size_t attribute = 0;
  PlaceKind kind = PlaceKind::Name;
  std::uint32_t group = 0;
};

// A link of an image element that no action sets.
struct ImageLinkPlace {
  xmltree::XmlNode element;
  std::size_t attribute = 0;
};

struct Places {
  std::vector<Place> places;        // grouped by action, in the actions' order
  std::vector<std::size_t> starts;  // action i's places: [starts[i], starts[i + 1])
  std::vector<LabelFacts> labels;   // every label of the document, in the order first carried
  std::vector<ActionFacts> facts;   // one per action
  std::vector<StyleEdit> styles;
  std::vector<LineLayout> layouts;
  std::vector<xmltree::XmlNode> dropped;  // lines that no document has
  std::vector<ImageLinkPlace> imageLinks;
  std::vector<ImageLinkFacts> imageLinkFacts;  // one per image link
  std::vector<DrawnPlace> drawn;
  Error err;
};

// Resolves `actions` (already checked) in `doc`, gathers the facts of the template, and
// prepares the tree for them: text nodes that only become empty are emptied, CDATA sections
// that are set become text, and missing text nodes and attributes are added, with a text node
// for the further lines of each text laid out in lines. The work is linear in the size of the
// tree and of the actions, however the labels nest. An element carries a label through an
// attribute with local name "label" in Inkscape's namespace, whatever its prefix, or with the
// prefix "inkscape" (as svgfill's own fill reads labels).
// Errors: InvalidArgument for an attribute to add whose prefix is not declared where it is
// added, and for an element whose style attribute one action sets whole and another changes a
// declaration of; the tree may then have been partly prepared.
[[nodiscard]] Places FindPlaces(xmltree::Document& doc, std::span<const Action> actions);

}  // namespace svgfill::filler
