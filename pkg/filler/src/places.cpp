#include "places.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "action_check.h"
#include "svgfill/xmltree/names.h"

namespace svgfill::filler {

namespace {

using edits::NodeRef;

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kInkscapeNamespace = "http://www.inkscape.org/namespaces/inkscape";

bool IsLabelAttribute(const edits::AttributeView& a) {
  if (a.local != "label") return false;
  // The prefix "inkscape" counts whatever it is bound to, as for svgfill's own fill.
  return a.namespaceUri == kInkscapeNamespace || a.prefix == "inkscape";
}

// Elements whose content is text that a renderer shows or a reader of the drawing reads.
bool IsTextContentElement(std::string_view local) {
  static constexpr std::string_view kNames[] = {"text",     "tspan",   "textPath", "tref",
                                                "title",    "desc",    "flowRoot", "flowPara",
                                                "flowSpan", "flowDiv", "flowLine", "flowRegion"};
  for (std::string_view name : kNames) {
    if (local == name) return true;
  }
  return false;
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
    if (name == known) return true;
  }
  return false;
}

std::string_view TrimCssSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f";
  std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// True when the declarations of `style` set `property`, itself or through its shorthand
// ("font" for font-size, "marker" for marker-end).
bool StyleSets(std::string_view style, std::string_view property) {
  std::string_view shorthand;
  if (property.starts_with("font-") && property != "font-size-adjust") shorthand = "font";
  if (property.starts_with("marker-")) shorthand = "marker";
  while (!style.empty()) {
    std::size_t end = style.find(';');
    std::string_view declaration = style.substr(0, end);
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

std::string ElementName(NodeRef element) {
  std::string name(element.prefix());
  if (!name.empty()) name += ':';
  name += element.data();
  return name;
}

// The walk's state. Each element is looked at when it opens and when it closes; each text node
// when it opens.
class PlaceFinder {
 public:
  PlaceFinder(xmltree::Document& doc, std::span<const Action> actions)
      : doc_(doc), actions_(actions), lastNode_(actions.size()), facts_(actions.size()) {
    names_.reserve(actions.size());
    for (std::uint32_t id = 0; id < actions.size(); ++id) {
      const Action& action = actions[id];
      byLabel_[action.label].push_back(id);
      names_.push_back(SplitQualifiedName(action.attribute));
      if (action.kind == ActionKind::Attribute && !names_.back().prefix.empty()) {
        bindings_.try_emplace(names_.back().prefix);
      }
    }
  }

  Places run() {
    edits::DocumentWalk walk(edits::Root(doc_));
    while (walk.next()) {
      NodeRef node = walk.node();
      if (walk.closing()) {
        close(node);
      } else if (edits::IsElement(node)) {
        if (!open(node)) {
          Places failed;
          failed.err = std::move(err_);
          return failed;
        }
      } else if (edits::IsCharacterData(node)) {
        text(node);
      }
    }
    appendMissingTexts();
    Places result = group();
    result.labels = std::move(labels_);
    result.facts = std::move(facts_);
    return result;
  }

 private:
  struct Found {
    std::uint32_t action;
    Place place;
  };
  struct OpenElement {
    std::size_t bindingsPushed = 0;
    bool textTarget = false;
    // For a text target: the text content elements opened before it, to tell at its close
    // whether one opened inside it.
    std::size_t textElementsBefore = 0;
  };
  struct Waiting {
    std::uint32_t action;
    NodeRef element;
  };

  bool open(NodeRef element) {
    OpenElement frame;
    std::string_view idValue;
    bool hasLabel = false;
    attributeActions_.clear();
    edits::AttributeCursor attributes(element);
    edits::AttributeView a;
    while (attributes.next(a)) {
      if (a.prefix == "xmlns") {
        auto binding = bindings_.find(a.local);
        if (binding == bindings_.end()) continue;
        binding->second.push_back(a.value);
        pushed_.push_back(&binding->second);
        ++frame.bindingsPushed;
        continue;
      }
      if (a.local == "id" && a.prefix.empty()) {
        idValue = a.value;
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
        lastNode_[id] = element;
        ++facts_[id].elements;
        switch (actions_[id].kind) {
          case ActionKind::Rename:
            found_.push_back({id, {element}});
            break;
          case ActionKind::Text:
            waiting_.push_back({id, element});
            waitingFor_.push_back({id, element});
            frame.textTarget = true;
            break;
          case ActionKind::Attribute:
            attributeActions_.push_back(id);
            break;
        }
      }
    }
    if (!hasLabel && !idValue.empty()) noteId(idValue, element);
    const bool isTextElement = IsTextContentElement(element.data());
    if (frame.textTarget) {
      ++insideTextTargets_;
      frame.textElementsBefore = textElements_;
    }
    if (isTextElement) ++textElements_;
    if (!attributeActions_.empty()) noteStyles(element);
    open_.push_back(frame);
    return attributeActions_.empty() || placeAttributes(element);
  }

  void noteLabel(std::string_view label, NodeRef element) {
    auto [entry, isNew] = labelIndex_.try_emplace(label, labels_.size());
    if (isNew) labels_.push_back({std::string(label), 0, {}});
    LabelFacts& facts = labels_[entry->second];
    ++facts.elements;
    std::string name = ElementName(element);
    for (const std::string& known : facts.elementNames) {
      if (known == name) return;
    }
    facts.elementNames.push_back(std::move(name));
  }

  void noteId(std::string_view id, NodeRef element) {
    auto entry = byLabel_.find(id);
    if (entry == byLabel_.end()) return;
    for (std::uint32_t action : entry->second) {
      std::string& name = facts_[action].elementWithIdAsLabel;
      if (name.empty()) name = ElementName(element);
    }
  }

  // An attribute action that the element's own style overrides is noted with that style.
  void noteStyles(NodeRef element) {
    std::string_view style;
    edits::AttributeCursor attributes(element);
    edits::AttributeView a;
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
      if (!name.prefix.empty() || !facts.elementWithStyle.empty()) continue;
      if (!IsPresentationAttribute(name.local) || !StyleSets(style, name.local)) continue;
      facts.elementWithStyle = ElementName(element);
      facts.overridingStyle = std::string(style);
    }
  }

  // Each attribute action finds the element's attributes of its name, or adds one; all that
  // this element gets are added at once.
  bool placeAttributes(NodeRef element) {
    existing_.clear();
    edits::AttributeCursor attributes(element);
    edits::AttributeView a;
    while (attributes.next(a)) existing_.push_back({{a.prefix, a.local}, a.index});
    const std::size_t count = existing_.size();
    std::sort(existing_.begin(), existing_.end());
    added_.clear();
    addedIndex_.clear();
    for (std::uint32_t id : attributeActions_) {
      std::pair<std::string_view, std::string_view> name{names_[id].prefix, names_[id].local};
      auto first =
          std::lower_bound(existing_.begin(), existing_.end(), std::pair{name, std::size_t{0}});
      bool any = false;
      for (auto it = first; it != existing_.end() && it->first == name; ++it) {
        found_.push_back({id, {element, it->second}});
        any = true;
      }
      if (any) continue;
      auto [slot, isNew] = addedIndex_.try_emplace(actions_[id].attribute, count + added_.size());
      if (isNew) {
        std::string_view uri;
        if (!resolvePrefix(names_[id].prefix, uri)) {
          err_ =
              Error(ErrorKind::InvalidArgument,
                    "filler: the attribute " + xmltree::QuoteString(actions_[id].attribute) +
                        " for label " + xmltree::QuoteString(actions_[id].label) +
                        " cannot be added: its prefix " + xmltree::QuoteString(names_[id].prefix) +
                        " is not declared on the element or an ancestor");
          return false;
        }
        added_.push_back({names_[id].prefix, names_[id].local, uri});
      }
      found_.push_back({id, {element, slot->second}});
    }
    if (!added_.empty()) (void)edits::AddAttributes(doc_, element, added_);
    return true;
  }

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

  // The first text node after a text target opened is that target's; any other inside a
  // target becomes empty.
  void text(NodeRef node) {
    if (!waiting_.empty()) {
      edits::MakePlainText(node);
      for (const Waiting& w : waiting_) {
        if (lastNode_[w.action] == node) continue;
        lastNode_[w.action] = node;
        found_.push_back({w.action, {node}});
      }
      waiting_.clear();
    } else if (insideTextTargets_ > 0) {
      edits::MakePlainText(node);
      edits::SetText(node, {});
    }
  }

  void close(NodeRef element) {
    OpenElement frame = open_.back();
    open_.pop_back();
    for (std::size_t i = 0; i < frame.bindingsPushed; ++i) {
      pushed_.back()->pop_back();
      pushed_.pop_back();
    }
    if (!frame.textTarget) return;
    --insideTextTargets_;
    if (textElements_ == frame.textElementsBefore) {
      for (auto w = waitingFor_.rbegin(); w != waitingFor_.rend() && w->element == element; ++w) {
        std::string& name = facts_[w->action].elementWithoutText;
        if (name.empty()) name = ElementName(element);
      }
    }
    while (!waitingFor_.empty() && waitingFor_.back().element == element) waitingFor_.pop_back();
    // A target that is still waiting holds no text node.
    while (!waiting_.empty() && waiting_.back().element == element) {
      textless_.push_back(waiting_.back());
      waiting_.pop_back();
    }
  }

  // Added after the walk, so that the walk never meets them. The actions of one element are
  // next to each other and share its new node.
  void appendMissingTexts() {
    NodeRef element;
    NodeRef added;
    for (const Waiting& w : textless_) {
      if (w.element != element) {
        element = w.element;
        added = edits::AppendText(doc_, element);
      }
      found_.push_back({w.action, {added}});
    }
  }

  Places group() {
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Found& a, const Found& b) { return a.action < b.action; });
    Places result;
    result.places.reserve(found_.size());
    result.starts.assign(actions_.size() + 1, 0);
    for (const Found& f : found_) {
      result.places.push_back(f.place);
      ++result.starts[f.action + 1];
    }
    for (std::size_t i = 0; i < actions_.size(); ++i) result.starts[i + 1] += result.starts[i];
    return result;
  }

  xmltree::Document& doc_;
  std::span<const Action> actions_;
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> byLabel_;
  std::vector<QualifiedName> names_;  // each action's attribute name, split
  // Marks the last node each action took, so that no node is taken twice in a row.
  std::vector<NodeRef> lastNode_;
  // The namespaces bound to each prefix that an attribute action names, innermost last.
  std::unordered_map<std::string_view, std::vector<std::string_view>> bindings_;
  std::vector<std::vector<std::string_view>*> pushed_;
  std::vector<OpenElement> open_;
  std::vector<Waiting> waiting_;
  std::vector<Waiting> textless_;
  std::size_t insideTextTargets_ = 0;
  // The current element's attribute actions, its attributes by name, and those it gets.
  std::vector<std::uint32_t> attributeActions_;
  std::vector<std::pair<std::pair<std::string_view, std::string_view>, std::size_t>> existing_;
  std::vector<edits::NewAttribute> added_;
  std::unordered_map<std::string_view, std::size_t> addedIndex_;
  std::vector<Found> found_;
  // The facts: every label with its elements, and what each action reaches.
  std::vector<LabelFacts> labels_;
  std::unordered_map<std::string_view, std::size_t> labelIndex_;
  std::vector<ActionFacts> facts_;
  std::vector<Waiting> waitingFor_;  // text targets still open, innermost last
  std::size_t textElements_ = 0;     // text content elements opened so far
  Error err_;
};

}  // namespace

Places FindPlaces(xmltree::Document& doc, std::span<const Action> actions) {
  return PlaceFinder(doc, actions).run();
}

}  // namespace svgfill::filler
