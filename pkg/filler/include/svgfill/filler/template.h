// A template read once and filled many times: each action is resolved to the places it changes
// when the template is read, and the template is written once with marks in those places and
// its text cut there. Every document written afterwards is the cut text with the values,
// escaped, in between; the tree is released. Where a value's place could depend on other values
// (an action on xml:space, a place whose text the writer trims inside xml:space="default", a
// template whose own text holds the marks), the template keeps its tree and writes each
// document from it; the documents are the same either way.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>
#include <string_view>

#include "svgfill/byte_source.h"
#include "svgfill/error.h"
#include "svgfill/export.h"
#include "svgfill/filler/action.h"
#include "svgfill/filler/drawer.h"
#include "svgfill/filler/template_facts.h"
#include "svgfill/output_sink.h"

namespace svgfill::filler {

class Template;

struct TemplateResult {
  std::unique_ptr<Template> filled;  // null when `err` is set
  Error err;
};

// The actions' effect, resolved in the template as read (a label that an action changes, say
// through inkscape:label, still selects the same elements):
// - Rename: every element carrying the label gets the value as its name; its prefix stays.
// - Text: the text as the drawing shows it. The element's text element is the element itself
//   when it is one, or else the first text or flowRoot under it in document order; in a text,
//   its first line (a tspan with sodipodi:role="line", as Inkscape writes lines) or else the
//   text itself; in a flowRoot, its first flowPara. The first text node there, in document
//   order, that is not white space between elements takes the value (a CDATA section counts as
//   one and is written as text from then on); every other text node of the text element becomes
//   empty, so child elements keep their places and styles, and the text's other lines are left
//   out of the documents. An element with no text or flowRoot under it gives its first such
//   text node (a title's, say). A place without a text node gets one as its last child. A text
//   node that is the first of some filled element never becomes empty through another.
//   A value with line breaks (a line feed, a carriage return, or both) becomes one line each:
//   the first takes the place above, and each further line is a copy of the first line's
//   element (its attributes, its id made unique; a new tspan in a text without lines), added
//   after the text's other children, with x of the first line and y stepped by the font size
//   times the line height of the text's style (a number, a percentage or a length; 1.25 where
//   none is set). A flowRoot gets a flowPara a line, without x and y. A value with line breaks
//   for a text on a path, or one whose first line's y is no number, is refused by set().
// - StyleProperty and Visibility: the element's style attribute, added when it is missing,
//   keeps every declaration but those set, whose values change where they stand; a property it
//   lacks is added at its end. An empty value leaves the template's declaration.
// - Code: every element carrying the label is replaced, in each document, by what the drawer
//   given to Read draws for the value in its place (DrawnPlace); set() asks the drawer to check
//   the value first.
// - Attribute: every attribute of the element with the same recorded prefix and local name
//   takes the value; an element without one gets it as its last attribute, written with the
//   prefix, which must then be declared on the element or an ancestor ("xml" always is). A
//   link, href or xlink:href, sets every link the element has, under either name (as SVG 2
//   reads either), so that no element gets a second one.
// Every link of an image element that no action sets is an image link of the template
// (imageLinks()), which keeps the template's value until setImageLink gives it another.
// Actions are applied in their order, so where two change the same place the later one wins. A
// label that no element carries changes nothing. An element carries a label through an
// attribute with local name "label" in Inkscape's namespace, under whatever prefix the document
// binds to it, or with the prefix "inkscape" (as Fill reads labels).
class SVGFILL_API Template {
 public:
  struct State;  // what a template holds; opaque
  // Reads `svg` (to its end, without closing it) and resolves `actions`.
  // Errors: InvalidArgument, before anything is read, for an action the template cannot take
  // (a Rename value that is not a name without a colon, an attribute name that is not one with
  // at most one colon or is a namespace declaration, a value that is not UTF-8 XML text, the
  // same action twice); the reader's error, unchanged; InvalidArgument for an attribute to add
  // whose prefix is not declared where it is added; OutOfMemory when an allocation fails.
  // Nothing is thrown.
  [[nodiscard]] static TemplateResult Read(ByteSource& svg, std::span<const Action> actions);
  // The same with a drawer for Code actions, which must outlive the template; without one (a
  // null drawer) a Code action is refused as InvalidArgument.
  [[nodiscard]] static TemplateResult Read(ByteSource& svg, std::span<const Action> actions,
                                           const Drawer* drawer);

  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  [[nodiscard]] std::size_t actionCount() const noexcept;

  // The number of places action `action` changes: elements renamed, text nodes set, attributes
  // set. 0 for a label that no element carries, and for an index that names no action (one of
  // actionCount() or more).
  [[nodiscard]] std::size_t placeCount(std::size_t action) const noexcept;

  // Action `action` (an index into the actions given to Read) takes `value` for the documents
  // written from now on. The value is copied into storage that each action keeps and reuses,
  // so that setting values row after row allocates only when a value is longer than any before.
  // Errors, after which the action keeps its previous value: InvalidArgument for an index that
  // names no action (one of actionCount() or more) and for a value the action cannot take, as
  // Read checks them; OutOfMemory when the value could not be copied. Nothing is thrown.
  [[nodiscard]] Error set(std::size_t action, std::string_view value);

  // Whether action `action` would take `value`, as set() checks it, without setting it: the
  // errors of set(), OutOfMemory when the message could not be made. Nothing is thrown.
  [[nodiscard]] Error check(std::size_t action, std::string_view value) const;

  // Every label of the template, in the order first carried, and what action `action` reaches
  // (nothing, for an index that names no action).
  [[nodiscard]] const std::vector<LabelFacts>& labels() const noexcept;
  [[nodiscard]] const ActionFacts& facts(std::size_t action) const noexcept;

  // The links of the template's image elements that no action sets, in document order.
  [[nodiscard]] const std::vector<ImageLinkFacts>& imageLinks() const noexcept;

  // Image link `link` (an index into imageLinks()) is written as `value` from now on.
  // Errors: InvalidArgument for an index past them and for a value that is not UTF-8 XML text;
  // OutOfMemory. Nothing is thrown.
  [[nodiscard]] Error setImageLink(std::size_t link, std::string_view value);

  // Writes the document with the current values to `sink`, in pieces as it is formed, without
  // a line feed after it. Returns false when the sink refused a piece (nothing is written after
  // it) and, for a template written from its tree, when memory ran out; the sink then has no
  // error of its own. Nothing is thrown. The template stays as it was and can be written again.
  [[nodiscard]] bool write(OutputSink& sink);

 private:
  explicit Template(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace svgfill::filler
