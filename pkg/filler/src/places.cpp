/*
 * Walks an SVG tree once and works out, for the fill actions, the spots their values go to,
 * matching actions to elements by label. FindPlaces hands the tree to a PlaceFinder, whose open
 * and close follow the walk, while TextTargets is told of the same elements and of the text nodes
 * and settles the text places at the end. What open finds is collected as pairs of action and
 * place; after the walk, group sorts them by action. The tree is changed on the way: attributes
 * that an action needs and an element lacks are added when the element opens, and text nodes for
 * further lines after the walk. Facts about labels and actions are gathered alongside and returned
 * with the places.
 */
#include "places.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "action_check.h"
#include "edit_checks.h"
#include "tree_reading.h"
#include "text_target.h"
#include "svgfill/xmltree/names.h"
#include "svgfill/xmltree/walk.h"

namespace svgfill::filler {

namespace {

using xmltree::XmlNode;

// XML itself binds the prefix xml to this namespace, so resolvePrefix answers with it without any
// declaration in the document.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kInkscapeNamespace = "http://www.inkscape.org/namespaces/inkscape";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
constexpr std::string_view kSodipodiNamespace =
    "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";

// An attribute that links an element to what it shows: href, or href in XLink's namespace.
bool IsLinkAttribute(const reading::AttributeView& a) {
  // The prefix xlink is accepted whatever it is bound to, and any other prefix only when it is
  // bound to XLink's namespace. An href in some third namespace is no link.
  return a.local == "href" &&
         (a.prefix.empty() || a.namespaceUri == kXlinkNamespace || a.prefix == "xlink");
}

// An id without its final digits, which copies of lines number anew.
std::string_view IdStem(std::string_view id) {
  std::size_t end = id.size();
  while (end > 0 && id[end - 1] >= '0' && id[end - 1] <= '9') --end;
  // "tspan12" gives "tspan", "a1b2" gives "a1b" because only the digits at the end go, and an id
  // made of digits alone gives an empty stem.
  return id.substr(0, end);
}

bool IsLabelAttribute(const reading::AttributeView& a) {
  if (a.local != "label") return false;
  // The prefix "inkscape" counts whatever it is bound to, as for svgfill's own fill.
  return a.namespaceUri == kInkscapeNamespace || a.prefix == "inkscape";
}

// The presentation attributes of SVG, which a property of the same name in `style` overrides.
bool IsPresentationAttribute(std::string_view name) {
  static constexpr std::string_view kNames[] = {"alignment-baseline",
                                                "baseline-shift",
                                                "clip",
                                                "clip-path",
                                                "clip-rule",
                                                "color",
                                                "color-interpolation",
                                                "color-interpolation-filters",
                                                "color-profile",
                                                "color-rendering",
                                                "cursor",
                                                "direction",
                                                "display",
                                                "dominant-baseline",
                                                "enable-background",
                                                "fill",
                                                "fill-opacity",
                                                "fill-rule",
                                                "filter",
                                                "flood-color",
                                                "flood-opacity",
                                                "font",
                                                "font-family",
                                                "font-size",
                                                "font-size-adjust",
                                                "font-stretch",
                                                "font-style",
                                                "font-variant",
                                                "font-weight",
                                                "glyph-orientation-horizontal",
                                                "glyph-orientation-vertical",
                                                "image-rendering",
                                                "isolation",
                                                "kerning",
                                                "letter-spacing",
                                                "lighting-color",
                                                "marker",
                                                "marker-end",
                                                "marker-mid",
                                                "marker-start",
                                                "mask",
                                                "mix-blend-mode",
                                                "opacity",
                                                "overflow",
                                                "paint-order",
                                                "pointer-events",
                                                "shape-rendering",
                                                "stop-color",
                                                "stop-opacity",
                                                "stroke",
                                                "stroke-dasharray",
                                                "stroke-dashoffset",
                                                "stroke-linecap",
                                                "stroke-linejoin",
                                                "stroke-miterlimit",
                                                "stroke-opacity",
                                                "stroke-width",
                                                "text-anchor",
                                                "text-decoration",
                                                "text-rendering",
                                                "unicode-bidi",
                                                "vector-effect",
                                                "visibility",
                                                "word-spacing",
                                                "writing-mode"};
  for (std::string_view known : kNames) {
    // Attribute names in XML are case-sensitive, so the match is exact, unlike that of property
    // names in StyleSets.
    if (name == known) return true;
  }
  return false;
}

std::string_view TrimCssSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f";
  std::size_t first = text.find_first_not_of(kSpace);
  // Text of nothing but space must leave here, since substr throws when its start is npos.
  if (first == std::string_view::npos) return {};
  // For "\n fill " the first other character is at 2 and the last at 5, so 5 - 2 + 1 = 4
  // characters are kept.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded, without regard to the locale; bytes of other characters have to be
    // equal.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// True when the declarations of `style` set `property`, itself or through its shorthand
// ("font" for font-size, "marker" for marker-end).
bool StyleSets(std::string_view style, std::string_view property) {
  // Stays empty for a property without a shorthand, and the test below then skips it. For
  // font-size and the style "fill:red; FONT:12px Arial", the first declaration's name matches
  // nothing, and the second, trimmed to "FONT", matches the shorthand "font", so the result is
  // true.
  std::string_view shorthand;
  if (property.starts_with("font-") && property != "font-size-adjust") shorthand = "font";
  if (property.starts_with("marker-")) shorthand = "marker";
  while (!style.empty()) {
    std::size_t end = style.find(';');
    std::string_view declaration = style.substr(0, end);
    // The declaration is cut off the style before it is looked at, so that the continue below
    // still moves forward. Without a further semicolon the rest becomes empty and the loop ends
    // after this declaration.
    style = end == std::string_view::npos ? std::string_view() : style.substr(end + 1);
    std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = TrimCssSpace(declaration.substr(0, colon));
    if (EqualsAsciiNoCase(name, property) ||
        (!shorthand.empty() && EqualsAsciiNoCase(name, shorthand))) {
      return true;
    }
  }
  return false;
}

std::string ElementName(XmlNode element) {
  std::string name(element.prefix());
  if (!name.empty()) name += ':';
  name += element.data();
  return name;
}

// The walk's state. Each element is looked at when it opens and when it closes; each text node
// when it opens.
class PlaceFinder {
 public:
  // An action's id is its index in `actions`, and lastNode_, facts_ and names_ are indexed by it
  // too. targets_ is built from facts_, so facts_ has to stay declared before it: members are
  // initialized in the order of their declaration.
  PlaceFinder(xmltree::Document& doc, std::span<const Action> actions)
      : doc_(doc),
        actions_(actions),
        lastNode_(actions.size()),
        facts_(actions.size()),
        targets_(doc, facts_) {
    // With the room reserved, no entry moves while the loop goes on adding names and takes views
    // of their prefixes as keys of bindings_.
    names_.reserve(actions.size());
    for (std::uint32_t id = 0; id < actions.size(); ++id) {
      const Action& action = actions[id];
      // Several actions may name one label; each of them is then taken by every element that
      // carries it.
      byLabel_[action.label].push_back(id);
      if (action.kind == ActionKind::Text) hasTextActions_ = true;
      // Other kinds of action get an empty name, which keeps names_ in step with the ids.
      names_.push_back(action.kind == ActionKind::Attribute ? SplitQualifiedName(action.attribute)
                                                            : QualifiedName{});
      // Only prefixes entered here are followed during the walk; open passes over declarations of
      // others.
      if (action.kind == ActionKind::Attribute && !names_.back().prefix.empty()) {
        bindings_.try_emplace(names_.back().prefix);
      }
    }
  }

  // Good for one call, because the collected results are moved out of the members at the end.
  Places run() {
    xmltree::DocumentWalk walk(doc_.root());
    while (walk.next()) {
      XmlNode node = walk.node();
      if (walk.closing()) {
        close(node);
      } else if ((node.kind() == xmltree::NodeKind::Element)) {
        // A failure ends the walk, and the result carries nothing but the error. Attributes added
        // to elements before this one stay in the tree.
        if (!open(node)) {
          Places failed;
          failed.err = std::move(err_);
          return failed;
        }
      } else if (hasTextActions_ && reading::IsCharacterData(node)) {
        targets_.text(node);
      }
    }
    Places result;
    std::vector<TextPlace> texts;
    std::vector<XmlNode> hosts;
    // This waits for the end of the walk because idStems_ must hold the stems of the whole
    // document's ids, including those after the text concerned. It also has to come before facts_
    // is moved into the result.
    targets_.finish(idStems_, texts, result.layouts, hosts, result.dropped);
    std::vector<XmlNode> linesNodes;
    linesNodes.reserve(hosts.size());
    // Each host gets one text node for its further lines, at the same index as its layout, so
    // t.layout finds both. Appending after the walk keeps these nodes out of it.
    for (XmlNode host : hosts) linesNodes.push_back(MustAppendText(doc_, host));
    for (const TextPlace& t : texts) {
      if (t.layout == kNoLayout) {
        found_.push_back({t.action, {t.node, 0, PlaceKind::Text, 0}});
      } else {
        // A text with a layout gives two places, the first line in its own node and the rest in
        // the appended one. They are pushed as neighbours, and the stable sort in group keeps that
        // order.
        found_.push_back({t.action, {t.node, 0, PlaceKind::FirstLine, t.layout}});
        found_.push_back({t.action, {linesNodes[t.layout], 0, PlaceKind::Lines, t.layout}});
      }
    }
    group(result);
    result.labels = std::move(labels_);
    result.facts = std::move(facts_);
    result.styles = std::move(styles_);
    result.imageLinks = std::move(imageLinks_);
    result.imageLinkFacts = std::move(imageLinkFacts_);
    // The page colour is filled in last, since the element that holds it may come after the drawn
    // ones.
    for (DrawnPlace& place : drawn_) {
      place.pageColour = pageColour_;
      place.hasPageColour = hasPageColour_;
    }
    result.drawn = std::move(drawn_);
    return result;
  }

 private:
  // A place before grouping, with the id of the action it belongs to.
  struct Found {
    std::uint32_t action;
    Place place;
  };
  // What close has to undo for one element: how many namespace bindings its declarations pushed.
  struct OpenElement {
    std::size_t bindingsPushed = 0;
  };

  // Returns false, with err_ set, only when placeAttributes fails. The first loop reads all
  // attributes before anything is added, so label, id and namespace declarations may stand in any
  // order on the element.
  bool open(XmlNode element) {
    OpenElement frame;
    std::string_view idValue;
    bool hasLabel = false;
    renameActions_.clear();
    codeActions_.clear();
    textActions_.clear();
    attributeActions_.clear();
    styleActions_.clear();
    reading::AttributeCursor attributes(element);
    reading::AttributeView a;
    while (attributes.next(a)) {
      if (a.prefix == "xmlns") {
        auto binding = bindings_.find(a.local);
        // No attribute action uses this prefix, so its binding is never asked for.
        if (binding == bindings_.end()) continue;
        // The innermost declaration is at the back and hides outer ones until close pops it. The
        // pointer kept in pushed_ stays valid because an unordered_map does not move its elements.
        binding->second.push_back(a.value);
        pushed_.push_back(&binding->second);
        ++frame.bindingsPushed;
        continue;
      }
      if (a.local == "id" && a.prefix.empty()) {
        idValue = a.value;
        idStems_.insert(std::string(IdStem(a.value)));
        continue;
      }
      if (!IsLabelAttribute(a)) continue;
      hasLabel = true;
      noteLabel(a.value, element);
      auto entry = byLabel_.find(a.value);
      if (entry == byLabel_.end()) continue;
      for (std::uint32_t id : entry->second) {
        // An element that carries the same label twice is one place.
        if (lastNode_[id] == element) continue;
        // The mark is set before the action is listed, so a second label attribute with the same
        // value neither counts the element again nor lists the action twice.
        lastNode_[id] = element;
        ++facts_[id].elements;
        switch (actions_[id].kind) {
          case ActionKind::Rename:
            renameActions_.push_back(id);
            break;
          case ActionKind::Text:
            textActions_.push_back(id);
            break;
          case ActionKind::Attribute:
            attributeActions_.push_back(id);
            break;
          case ActionKind::StyleProperty:
          case ActionKind::Visibility:
            styleActions_.push_back(id);
            break;
          case ActionKind::Code:
            codeActions_.push_back(id);
            break;
        }
      }
    }
    // An id only matters on an element without a label, and it yields no place: noteId merely
    // records that an action's label is in fact the id of this element.
    if (!hasLabel && !idValue.empty()) noteId(idValue, element);
    open_.push_back(frame);
    // Without Text actions no text is looked for, and no line is dropped.
    if (hasTextActions_) targets_.open(element, textActions_);
    // targets_.open has to run first, so that the answer takes in the element being opened. The
    // frame is already pushed too, so the matching close finds its state even when open leaves
    // early here.
    if (hasTextActions_ && targets_.insideDroppedLine()) {
      // The element is not in any document: its actions change nothing there.
      for (const std::vector<std::uint32_t>* list :
           {&renameActions_, &attributeActions_, &styleActions_, &codeActions_}) {
        for (std::uint32_t id : *list) {
          // Only the first such element is kept for each action. Text actions are missing from the
          // lists because targets_ has been given them itself.
          std::string& name = facts_[id].elementInDroppedLine;
          if (name.empty()) name = ElementName(element);
        }
      }
      return true;
    }
    for (std::uint32_t id : renameActions_)
      found_.push_back({id, {element, 0, PlaceKind::Name, 0}});
    // noteDrawn and noteStyles come before placeAttributes, so they see the element as the
    // template has it, without the attributes added for actions.
    if (!codeActions_.empty()) noteDrawn(element);
    if (element.data() == "namedview") notePageColour(element);
    if (!attributeActions_.empty()) noteStyles(element);
    // Cleared even when placeAttributes is not called, or noteImageLinks would go by the links of
    // an earlier element.
    placedHere_.clear();
    if ((!attributeActions_.empty() || !styleActions_.empty()) && !placeAttributes(element)) {
      return false;
    }
    // This has to follow placeAttributes, which fills placedHere_ with the links that actions set.
    if (element.data() == "image") noteImageLinks(element);
    return true;
  }

  // Counts labels whether or not an action uses them, in the order in which they first appear.
  void noteLabel(std::string_view label, XmlNode element) {
    // labels_.size() is the index that the new entry gets in the push below; for a label seen
    // before, the stored index is kept.
    auto [entry, isNew] = labelIndex_.try_emplace(label, labels_.size());
    if (isNew) labels_.push_back({std::string(label), 0, {}});
    // The reference is taken after the push, which may move the entries.
    LabelFacts& facts = labels_[entry->second];
    ++facts.elements;
    std::string name = ElementName(element);
    for (const std::string& known : facts.elementNames) {
      if (known == name) return;
    }
    facts.elementNames.push_back(std::move(name));
  }

  void noteId(std::string_view id, XmlNode element) {
    auto entry = byLabel_.find(id);
    if (entry == byLabel_.end()) return;
    for (std::uint32_t action : entry->second) {
      std::string& name = facts_[action].elementWithIdAsLabel;
      if (name.empty()) name = ElementName(element);
    }
  }

  // An attribute action that the element's own style overrides is noted with that style.
  void noteStyles(XmlNode element) {
    std::string_view style;
    reading::AttributeCursor attributes(element);
    reading::AttributeView a;
    bool found = false;
    while (attributes.next(a)) {
      if (a.local == "style" && a.prefix.empty()) {
        style = a.value;
        found = true;
      }
    }
    if (!found) return;
    for (std::uint32_t id : attributeActions_) {
      const QualifiedName& name = names_[id];
      ActionFacts& facts = facts_[id];
      // Presentation attributes have no prefix, so a prefixed name cannot be overridden by style.
      // Once an action has an element noted, later ones are passed over.
      if (!name.prefix.empty() || !facts.elementWithStyle.empty()) continue;
      if (!IsPresentationAttribute(name.local) || !StyleSets(style, name.local)) continue;
      facts.elementWithStyle = ElementName(element);
      facts.overridingStyle = std::string(style);
    }
  }

  // The element as the drawer sees it, one place for all the Code actions that reach it.
  void noteDrawn(XmlNode element) {
    DrawnPlace place;
    place.elementName = ElementName(element);
    place.prefix = std::string(element.prefix());
    reading::AttributeCursor attributes(element);
    reading::AttributeView a;
    while (attributes.next(a)) {
      std::string name(a.prefix);
      if (!name.empty()) name += ':';
      name += a.local;
      place.attributes.emplace_back(std::move(name), std::string(a.value));
    }
    // Taken before the push, this is the index of the new entry in drawn_, by which the places
    // below refer to it.
    const auto group = static_cast<std::uint32_t>(drawn_.size());
    drawn_.push_back(std::move(place));
    for (std::uint32_t id : codeActions_) {
      found_.push_back({id, {element, 0, PlaceKind::Drawn, group}});
      std::string& name = facts_[id].elementNotRect;
      // An element that is no rect still gets its place; the first one is only noted for the
      // action.
      if (element.data() != "rect" && name.empty()) name = ElementName(element);
    }
  }

  // Inkscape's page colour, which a code's background takes.
  void notePageColour(XmlNode element) {
    if (element.namespaceUri() != kSodipodiNamespace && element.prefix() != "sodipodi") return;
    reading::AttributeCursor attributes(element);
    reading::AttributeView a;
    while (attributes.next(a)) {
      // The first page colour in the document wins, and hasPageColour_ tells an empty value from
      // none at all.
      if (a.prefix.empty() && a.local == "pagecolor" && !hasPageColour_) {
        pageColour_ = std::string(a.value);
        hasPageColour_ = true;
      }
    }
  }

  // The links of an image that no action sets: the template's own, which a merge may point
  // elsewhere.
  void noteImageLinks(XmlNode element) {
    std::string_view id;
    reading::AttributeCursor attributes(element);
    reading::AttributeView a;
    // The id is looked for in a pass of its own, since it may stand after the link among the
    // attributes.
    while (attributes.next(a)) {
      if (a.local == "id" && a.prefix.empty()) id = a.value;
    }
    reading::AttributeCursor links(element);
    while (links.next(a)) {
      if (!IsLinkAttribute(a)) continue;
      // An index in placedHere_ belongs to a link that an action sets, be it the template's or one
      // just added.
      if (std::find(placedHere_.begin(), placedHere_.end(), a.index) != placedHere_.end()) continue;
      imageLinks_.push_back({element, a.index});
      imageLinkFacts_.push_back({std::string(a.value), ElementName(element), std::string(id)});
    }
  }

  // The index of an attribute of the element with this name that is there, or of one to add.
  bool attributeSlot(std::uint32_t id, std::string_view prefix, std::string_view local,
                     std::string_view written, std::size_t count, std::size_t& slot) {
    // New attributes are numbered on from the existing ones: with three there, the first gets slot
    // 3 and the next slot 4. A second action that writes the same name finds the entry and shares
    // its slot.
    auto [at, isNew] = addedIndex_.try_emplace(written, count + added_.size());
    if (isNew) {
      std::string_view uri;
      // An attribute is only added under a prefix that is in scope here; otherwise the whole
      // search fails.
      if (!resolvePrefix(prefix, uri)) {
        err_ = Error(ErrorKind::InvalidArgument,
                     "filler: the attribute " + xmltree::QuoteString(actions_[id].attribute) +
                         " for label " + xmltree::QuoteString(actions_[id].label) +
                         " cannot be added: its prefix " + xmltree::QuoteString(prefix) +
                         " is not declared on the element or an ancestor");
        return false;
      }
      added_.push_back({prefix, local, {}, uri});  // an empty value, set row by row
    }
    slot = at->second;
    return true;
  }

  // Each attribute action finds the element's attributes of its name, or adds one; a link (href
  // or xlink:href) finds either, so that an element never gets a second link. Style actions
  // share the element's style attribute. All that this element gets are added at once.
  bool placeAttributes(XmlNode element) {
    existing_.clear();
    reading::AttributeCursor attributes(element);
    reading::AttributeView a;
    std::string_view style;
    while (attributes.next(a)) {
      existing_.push_back({{a.prefix, a.local}, a.index});
      if (a.prefix.empty() && a.local == "style") style = a.value;
    }
    // Fixed before anything is added, as the base from which attributeSlot numbers new attributes.
    const std::size_t count = existing_.size();
    // Sorted by prefix, then local name, then index, so that attributes of one name lie together
    // for the binary searches below.
    std::sort(existing_.begin(), existing_.end());
    added_.clear();
    addedIndex_.clear();
    bool wholeStyle = false;
    for (std::uint32_t id : attributeActions_) {
      std::pair<std::string_view, std::string_view> name{names_[id].prefix, names_[id].local};
      const bool link = name.second == "href" && (name.first.empty() || name.first == "xlink");
      if (name.first.empty() && name.second == "style") wholeStyle = true;
      bool any = false;
      if (link) {
        reading::AttributeCursor links(element);
        // Each link on the element gets a place, so where href and xlink:href are both present,
        // both take the value.
        while (links.next(a)) {
          if (!IsLinkAttribute(a)) continue;
          found_.push_back({id, {element, a.index, PlaceKind::Attribute, 0}});
          placedHere_.push_back(a.index);
          any = true;
        }
        if (element.data() == "image") facts_[id].linksImages = true;
      } else {
        // Index 0 is the lowest there is, so the search lands on the first attribute of this name,
        // and the loop runs on through its equals.
        auto first =
            std::lower_bound(existing_.begin(), existing_.end(), std::pair{name, std::size_t{0}});
        for (auto it = first; it != existing_.end() && it->first == name; ++it) {
          found_.push_back({id, {element, it->second, PlaceKind::Attribute, 0}});
          any = true;
        }
      }
      if (any) continue;
      std::size_t slot = 0;
      if (!attributeSlot(id, name.first, name.second, actions_[id].attribute, count, slot)) {
        return false;
      }
      // The added link is marked as well, or noteImageLinks would take it for one of the
      // template's own.
      if (link) placedHere_.push_back(slot);
      found_.push_back({id, {element, slot, PlaceKind::Attribute, 0}});
    }
    if (!styleActions_.empty()) {
      // A whole style and single declarations would both write the same attribute, so the two on
      // one element are refused.
      if (wholeStyle) {
        err_ = Error(ErrorKind::InvalidArgument,
                     "filler: the style of an element labelled " +
                         xmltree::QuoteString(actions_[styleActions_.front()].label) +
                         " is set whole by one action and a declaration at a time by another");
        return false;
      }
      std::size_t slot = 0;
      auto there = std::lower_bound(
          existing_.begin(), existing_.end(),
          std::pair{std::pair{std::string_view(), std::string_view("style")}, std::size_t{0}});
      // lower_bound gives the first entry not below the name, which may be another attribute, so
      // the name is checked before its index is used.
      if (there != existing_.end() && there->first.first.empty() &&
          there->first.second == "style") {
        slot = there->second;
      } else if (!attributeSlot(styleActions_.front(), {}, "style", "style", count, slot)) {
        return false;
      }
      const auto group = static_cast<std::uint32_t>(styles_.size());
      // The edit starts from the template's style, empty if there was none, and gathers the
      // setters of all style actions here. Their places share one slot and, through `group`, this
      // one edit.
      styles_.emplace_back(std::string(style), std::vector<StyleEdit::Setter>{});
      for (std::uint32_t id : styleActions_) {
        // A Visibility action names no property of its own; it works on display.
        const bool visibility = actions_[id].kind == ActionKind::Visibility;
        styles_.back().addSetter(
            {id, visibility ? std::string("display") : actions_[id].attribute, visibility});
        found_.push_back({id, {element, slot, PlaceKind::Style, group}});
      }
    }
    // added_ is in slot order, so the new attributes have to go behind the existing ones in this
    // order for the slots in found_ to be right.
    if (!added_.empty()) MustAddAttributes(doc_, element, added_);
    return true;
  }

  // Leaves `uri` untouched for an empty prefix, as an attribute without a prefix is in no
  // namespace. False means that no open element declares the prefix.
  bool resolvePrefix(std::string_view prefix, std::string_view& uri) const {
    if (prefix.empty()) return true;
    if (prefix == "xml") {
      uri = kXmlNamespace;
      return true;
    }
    auto binding = bindings_.find(prefix);
    if (binding == bindings_.end() || binding->second.empty()) return false;
    uri = binding->second.back();
    return true;
  }

  // Elements close in the reverse order of opening, so the last frame is this element's, and the
  // last pointers in pushed_ lead to the lists its declarations were added to.
  void close(XmlNode element) {
    OpenElement frame = open_.back();
    open_.pop_back();
    for (std::size_t i = 0; i < frame.bindingsPushed; ++i) {
      pushed_.back()->pop_back();
      pushed_.pop_back();
    }
    if (hasTextActions_) targets_.close(element);
  }

  // Afterwards the places of action i run from starts[i] up to, but not including, starts[i + 1].
  // The sort is stable, so the places of one action keep the order in which they were found.
  void group(Places& result) {
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Found& a, const Found& b) { return a.action < b.action; });
    result.places.reserve(found_.size());
    result.starts.assign(actions_.size() + 1, 0);
    for (const Found& f : found_) {
      result.places.push_back(f.place);
      // Counts are stored one further on, so that the running sum below turns them into starts.
      // With 2, 0 and 1 places, {0, 2, 0, 1} becomes {0, 2, 2, 3}, and the second action has an
      // empty range.
      ++result.starts[f.action + 1];
    }
    for (std::size_t i = 0; i < actions_.size(); ++i) result.starts[i + 1] += result.starts[i];
  }

  xmltree::Document& doc_;
  std::span<const Action> actions_;
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> byLabel_;
  std::vector<QualifiedName> names_;  // each attribute action's name, split
  // Marks the last element each action took, so that no element is taken twice in a row.
  std::vector<XmlNode> lastNode_;
  // The namespaces bound to each prefix that an attribute action names, innermost last.
  std::unordered_map<std::string_view, std::vector<std::string_view>> bindings_;
  // Lists in bindings_ that open pushed to, in order; an entry's frame in open_ says how many are
  // its own.
  std::vector<std::vector<std::string_view>*> pushed_;
  std::vector<OpenElement> open_;
  // The current element's actions by kind, its attributes by name, and those it gets.
  std::vector<std::uint32_t> renameActions_;
  std::vector<std::uint32_t> codeActions_;
  std::vector<std::uint32_t> textActions_;
  std::vector<std::uint32_t> attributeActions_;
  std::vector<std::uint32_t> styleActions_;
  // Prefix and local name, then the attribute's index in the element.
  std::vector<std::pair<std::pair<std::string_view, std::string_view>, std::size_t>> existing_;
  std::vector<xmltree::XmlAttr> added_;
  // From a name as the action writes it to its slot; valid for the current element only.
  std::unordered_map<std::string_view, std::size_t> addedIndex_;
  std::vector<std::size_t> placedHere_;  // the current element's links that actions set
  std::vector<Found> found_;
  std::vector<StyleEdit> styles_;
  std::vector<ImageLinkPlace> imageLinks_;
  std::vector<ImageLinkFacts> imageLinkFacts_;
  std::vector<DrawnPlace> drawn_;
  std::string pageColour_;
  bool hasPageColour_ = false;
  std::unordered_set<std::string> idStems_;  // copied: adding attributes remakes a list
  // The facts: every label with its elements, and what each action reaches.
  std::vector<LabelFacts> labels_;
  // From a label to its index in labels_.
  std::unordered_map<std::string_view, std::size_t> labelIndex_;
  std::vector<ActionFacts> facts_;
  TextTargets targets_;
  // While this is false, targets_ is told of no element or text, which its open and close calls
  // must agree on.
  bool hasTextActions_ = false;
  Error err_;
};

}  // namespace

// Changes `doc` as well as reading it, and the places refer to its nodes and attribute indexes, so
// they hold only as long as the tree keeps them. On failure only `err` is filled in.
Places FindPlaces(xmltree::Document& doc, std::span<const Action> actions) {
  return PlaceFinder(doc, actions).run();
}

}  // namespace svgfill::filler
