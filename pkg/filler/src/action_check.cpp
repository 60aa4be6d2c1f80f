/*
 * Refuses actions and values that would spoil a written document, before they are used.
 * CheckActions walks a list in order and tests an action's attribute or property name, then its
 * value through CheckValue, then whether its ActionKey was met before; the first failure ends the
 * walk. Refusals are built by Refuse, so they are InvalidArgument errors whose message starts with
 * "filler: ", and an empty Error means accepted.
 */
#include "action_check.h"

#include <string>
#include <unordered_set>

#include "style_declarations.h"
#include "svgfill/xmltree/names.h"

namespace svgfill::filler {

namespace {

using xmltree::QuoteString;

bool IsNameWithoutColon(std::string_view name) {
  return xmltree::IsValidXmlName(name) && name.find(':') == std::string_view::npos;
}

Error Refuse(std::string message) {
  return Error(ErrorKind::InvalidArgument, "filler: " + std::move(message));
}

Error CheckAttributeName(const Action& action) {
  const std::string& name = action.attribute;
  QualifiedName split = SplitQualifiedName(name);
  // An empty prefix has two causes, no colon at all or a colon in front, so the whole name is
  // searched again: ":x" splits into "" and "x" and is refused here. "a:b:c" splits into "a" and
  // "b:c", whose second colon fails the local part.
  bool valid =
      IsNameWithoutColon(split.local) && (split.prefix.empty() ? name.find(':') == std::string::npos
                                                               : IsNameWithoutColon(split.prefix));
  if (!valid) {
    return Refuse("the attribute name for label " + QuoteString(action.label) +
                  " is not a valid XML name with at most one colon: " + QuoteString(name));
  }
  // A changed declaration would give the element's prefixes other namespaces than the tree has.
  if (name == "xmlns" || split.prefix == "xmlns") {
    return Refuse("the attribute " + QuoteString(name) + " for label " + QuoteString(action.label) +
                  " is a namespace declaration, which is not set");
  }
  return {};
}

// The same kind, label and attribute name give the same key, and nothing else does.
std::string ActionKey(const Action& action) {
  // The label's length goes before it so that label and attribute cannot run together: after the
  // kind's byte, label "a" with attribute "bc" gives "1:abc", while label "ab" with attribute "c"
  // gives "2:abc".
  std::string key(1, static_cast<char>(action.kind));
  key += std::to_string(action.label.size());
  key += ':';
  key += action.label;
  // Rename, Text and Visibility leave the attribute out, so two of the same kind on one label
  // clash whatever their attribute fields hold.
  if (action.kind == ActionKind::Attribute || action.kind == ActionKind::Code) {
    key += action.attribute;
  }
  if (action.kind == ActionKind::StyleProperty) {
    // Property names are folded to lower case in ASCII, so "Fill" and "fill" on one label count as
    // the same action; attribute names above keep their case, as XML tells them apart.
    for (char c : action.attribute) key += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  return key;
}

std::string DescribeTwice(const Action& action) {
  switch (action.kind) {
    case ActionKind::Rename:
      return "two actions rename the elements labelled " + QuoteString(action.label);
    case ActionKind::Text:
      return "two actions set the text of label " + QuoteString(action.label);
    case ActionKind::StyleProperty:
      return "two actions set the style property " + QuoteString(action.attribute) + " of label " +
             QuoteString(action.label);
    case ActionKind::Visibility:
      return "two actions show or hide the elements labelled " + QuoteString(action.label);
    case ActionKind::Code:
      return "two actions draw a code " + QuoteString(action.attribute) + " for label " +
             QuoteString(action.label);
    case ActionKind::Attribute:
      break;
  }
  return "two actions set the attribute " + QuoteString(action.attribute) + " of label " +
         QuoteString(action.label);
}

}  // namespace

// Both parts are views into `name`, which must outlive them. The first colon splits, so a second
// one stays in `local` for the caller to refuse.
QualifiedName SplitQualifiedName(std::string_view name) {
  std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {{}, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

Error CheckElementName(std::string_view label, std::string_view value) {
  if (IsNameWithoutColon(value)) return {};
  return Refuse("the value for label " + QuoteString(label) +
                " is not a valid XML name: " + QuoteString(value));
}

// Takes kind, label and attribute from the action but never reads action.value, so a new value can
// be tested while the action still holds its old one.
Error CheckValue(const Action& action, std::string_view value) {
  switch (action.kind) {
    case ActionKind::Rename:
      return CheckElementName(action.label, value);
    case ActionKind::Text:
      if (xmltree::IsValidXmlText(value)) return {};
      return Refuse("the text for label " + QuoteString(action.label) +
                    " is not UTF-8 XML text: " + QuoteString(value));
    case ActionKind::StyleProperty: {
      if (!xmltree::IsValidXmlText(value)) {
        return Refuse("the value of style property " + QuoteString(action.attribute) +
                      " for label " + QuoteString(action.label) +
                      " is not UTF-8 XML text: " + QuoteString(value));
      }
      // Valid XML text can still be unfit to stand among other declarations, hence this second
      // test. The problem comes back as words that fit after "holds" in the message, or empty when
      // there is none.
      std::string_view problem = DeclarationValueProblem(value);
      if (problem.empty()) return {};
      return Refuse("the value of style property " + QuoteString(action.attribute) + " for label " +
                    QuoteString(action.label) + " holds " + std::string(problem) + ": " +
                    QuoteString(value));
    }
    case ActionKind::Visibility: {
      std::string_view display;
      // Just the success of the conversion matters here; the display value it yields is dropped.
      if (DisplayForVisibility(value, display)) return {};
      return Refuse("the visibility of label " + QuoteString(action.label) +
                    " is yes, no, true, false, 1, 0 or empty, not " + QuoteString(value));
    }
    case ActionKind::Code:
      if (xmltree::IsValidXmlText(value)) return {};
      return Refuse("the code for label " + QuoteString(action.label) +
                    " is not UTF-8 XML text: " + QuoteString(value));
    case ActionKind::Attribute:
      break;
  }
  if (xmltree::IsValidXmlText(value)) return {};
  return Refuse("the value of attribute " + QuoteString(action.attribute) + " for label " +
                QuoteString(action.label) + " is not UTF-8 XML text: " + QuoteString(value));
}

Error CheckActions(std::span<const Action> actions) {
  std::unordered_set<std::string> seen;
  for (const Action& action : actions) {
    if (action.kind == ActionKind::Attribute) {
      if (Error err = CheckAttributeName(action)) return err;
    }
    if (action.kind == ActionKind::StyleProperty && !IsPropertyName(action.attribute)) {
      return Refuse(
          "the style property for label " + QuoteString(action.label) +
          " is not a property name (letters, digits, - and _): " + QuoteString(action.attribute));
    }
    if (Error err = CheckValue(action, action.value)) return err;
    // insert gives false in `second` for a key already there, so of two equal actions the later
    // one is refused, once its own name and value have passed.
    if (!seen.insert(ActionKey(action)).second) return Refuse(DescribeTwice(action));
  }
  return {};
}

}  // namespace svgfill::filler
