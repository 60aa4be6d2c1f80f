// What a template holds, as found when it is read: its labels and, for each action, what the
// action reaches. Tools built on the filler check a merge against these facts before they
// write anything (a label that nothing carries, a text for an image, an attribute that a style
// property overrides), and list them for their users.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace svgfill::filler {

// One label of the template: the elements that carry it, whatever the prefix bound to
// Inkscape's namespace is called in the document.
struct LabelFacts {
  std::string label;
  std::size_t elements = 0;
  // The distinct names of those elements as written ("text", "svg:rect"), in document order.
  std::vector<std::string> elementNames;
};

// What one action reaches in the template.
struct ActionFacts {
  std::size_t elements = 0;  // elements carrying its label
  // The name of an element that carries no label of its own but has `id` equal to the action's
  // label (a likely mix-up of the two); empty when there is none.
  std::string elementWithIdAsLabel;
  // Text: the name of the first element carrying the label with no text content element
  // (text, tspan, textPath, flowRoot, flowPara, title, desc, ...) in or under it; empty when
  // every such element has one.
  std::string elementWithoutText;
  // Attribute without a prefix that names a presentation property: the name of the first
  // element carrying the label whose style attribute sets that property, and the style's
  // value; both empty when no style overrides the attribute.
  std::string elementWithStyle;
  std::string overridingStyle;
  // Text: why a value with line breaks cannot be laid out in lines where the text goes ("on a
  // path", "the y of its first line, 2em, is not a number"); empty when it can. Template::check
  // refuses such values.
  std::string singleLine;
  // The name of an element carrying the label that lies in a line the documents drop, since
  // another action's text replaces the lines of its text; empty when there is none.
  std::string elementInDroppedLine;
  // Attribute on href or xlink:href: whether an element it sets is an image, whose link names
  // a file.
  bool linksImages = false;
  // Code: the name of the first element carrying the label that is no rect, whose place a
  // code cannot take; empty when every one is a rect.
  std::string elementNotRect;
};

// A link of an image element of the template (its href or xlink:href) that no action sets.
struct ImageLinkFacts {
  std::string link;         // as the template has it
  std::string elementName;  // "image", "svg:image"
  std::string id;           // the element's id, or empty
};

}  // namespace svgfill::filler
