#include "svgfill/filler/template.h"

#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "action_check.h"
#include "cut_output.h"
#include "line_layout.h"
#include "places.h"
#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/names.h"
#include "svgfill/xmltree/sinks.h"
#include "edit_checks.h"
#include "tree_reading.h"

namespace svgfill::filler {

namespace {

// What one place of the written document holds, from the value of one action; where several
// actions reach one place, the last of them.
enum class SlotKind : unsigned char {
  Name,
  TextValue,
  FirstLine,
  AttributeValue,
  Style,
  Lines,
  Drawn,
};

struct Slot {
  SlotKind kind;
  std::uint32_t action;
  xmltree::XmlNode node;
  std::size_t attribute;
  std::uint32_t group;  // Style: the style edit; Lines: the layout
};

}  // namespace

struct Template::State final : SlotWriter {
  std::unique_ptr<xmltree::Document> doc;  // released once the output is cut
  std::vector<Action> actions;             // the caller's, then one per image link
  std::size_t callerActions = 0;
  std::vector<std::size_t> placeCounts;  // each caller's action's, but the lines after the first
  std::vector<std::vector<const DrawnPlace*>> drawnPlaces;  // each caller's action's
  // Each action's current value. Vectors rather than strings: assigning to a string allocates a
  // copy first in unoptimised builds of libstdc++ 12, while a vector reuses its storage whenever
  // the value fits.
  std::vector<std::vector<char>> values;
  std::vector<std::string_view> views;  // of `values`, made anew for each write
  Places places;
  std::vector<Slot> slots;
  std::size_t generatedSlots = 0;  // Lines slots, which a tree writes through a cut too
  CutOutput cut;
  bool isCut = false;
  std::string composed;  // a style as written, its storage reused
  std::string treeText;  // a document written from the tree to be cut, its storage reused
  const Drawer* drawer = nullptr;
  std::string drawing;  // what the drawer drew, its storage reused

  bool writeSlot(OutputSink& sink, std::uint32_t index) override {
    const Slot& slot = slots[index];
    const std::string_view value = views[slot.action];
    switch (slot.kind) {
      case SlotKind::Name:
        return value.empty() || sink.write(value);
      case SlotKind::TextValue:
      case SlotKind::AttributeValue:
        return xmltree::WriteEscaped(sink, value);
      case SlotKind::FirstLine:
        return xmltree::WriteEscaped(sink, FirstLine(value));
      case SlotKind::Style:
        places.styles[slot.group].compose(views, composed);
        return xmltree::WriteEscaped(sink, composed);
      case SlotKind::Lines:
        return places.layouts[slot.group].write(sink, value);
      case SlotKind::Drawn:
        if (drawer == nullptr ||
            drawer->draw(actions[slot.action], value, places.drawn[slot.group], drawing)) {
          return false;
        }
        return drawing.empty() || sink.write(drawing);
    }
    return false;
  }
};

namespace {

// The slots of the places: one per place, where a place that several actions reach is the
// last one's, and one per style attribute that style actions share.
void MakeSlots(Template::State& s) {
  struct Key {
    std::uint32_t node;
    std::size_t attribute;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const noexcept {
      return std::hash<std::uint32_t>{}(k.node) ^ (k.attribute * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_map<Key, std::size_t, Hash> byPlace;
  constexpr std::size_t kName = ~std::size_t{0};
  constexpr std::size_t kText = ~std::size_t{1};
  const Places& p = s.places;
  // A drawn element has no name of its own to change.
  std::unordered_map<std::uint32_t, bool> drawn;
  for (const Place& place : p.places) {
    if (place.kind == PlaceKind::Drawn) drawn[place.node.index()] = true;
  }
  for (std::uint32_t i = 0; i < s.actions.size(); ++i) {
    for (std::size_t k = p.starts[i]; k < p.starts[i + 1]; ++k) {
      const Place& place = p.places[k];
      Slot slot{SlotKind::Name, i, place.node, place.attribute, place.group};
      std::size_t attribute = place.attribute;
      switch (place.kind) {
        case PlaceKind::Name:
          if (drawn.contains(place.node.index())) continue;
          attribute = kName;
          break;
        case PlaceKind::Drawn:
          slot.kind = SlotKind::Drawn;
          attribute = kName;
          break;
        case PlaceKind::Text:
          slot.kind = SlotKind::TextValue;
          attribute = kText;
          break;
        case PlaceKind::FirstLine:
          slot.kind = SlotKind::FirstLine;
          attribute = kText;
          break;
        case PlaceKind::Lines:
          slot.kind = SlotKind::Lines;
          attribute = kText;
          break;
        case PlaceKind::Attribute:
          slot.kind = SlotKind::AttributeValue;
          break;
        case PlaceKind::Style:
          slot.kind = SlotKind::Style;
          break;
      }
      auto [at, isNew] = byPlace.try_emplace(Key{place.node.index(), attribute}, s.slots.size());
      if (isNew) {
        s.slots.push_back(slot);
        if (slot.kind == SlotKind::Lines || slot.kind == SlotKind::Drawn) ++s.generatedSlots;
      } else if (slot.kind != SlotKind::Style) {
        s.slots[at->second].action = i;  // the later action wins
      }
    }
  }
}

// Every slot takes its value; the tree then views `values` until the next call. Lines slots
// keep their markers, which the cut of the written tree replaces.
void Apply(Template::State& s) {
  for (const Slot& slot : s.slots) {
    const std::string_view value = s.views[slot.action];
    switch (slot.kind) {
      case SlotKind::Name:
        MustEdit(slot.node, value);
        break;
      case SlotKind::TextValue:
        MustEdit(slot.node, value);
        break;
      case SlotKind::FirstLine:
        MustEdit(slot.node, FirstLine(value));
        break;
      case SlotKind::AttributeValue:
        MustEditAttribute(slot.node, slot.attribute, value);
        break;
      case SlotKind::Style:
        s.places.styles[slot.group].compose(s.views, s.composed);
        MustEditAttribute(slot.node, slot.attribute, s.composed);
        break;
      case SlotKind::Lines:
      case SlotKind::Drawn:
        break;
    }
  }
}

// Puts the markers of the lines and of the dropped lines in the tree, where they stay.
void MarkGenerated(Template::State& s) {
  for (std::uint32_t i = 0; i < s.slots.size(); ++i) {
    if (s.slots[i].kind == SlotKind::Lines) {
      MustEdit(s.slots[i].node, CutOutput::Marker(i, CutOutput::Form::Generated));
    }
    if (s.slots[i].kind == SlotKind::Drawn) {
      MustEdit(s.slots[i].node, CutOutput::Marker(i, CutOutput::Form::Replaced));
    }
  }
  for (std::uint32_t i = 0; i < s.places.dropped.size(); ++i) {
    MustEdit(s.places.dropped[i], CutOutput::Marker(i, CutOutput::Form::Dropped));
  }
}

// Writes the template once with markers in its places and cuts the text there. An action on
// xml:space could change, row by row, where the writer trims texts, so the output is then not
// cut.
bool CutTemplate(Template::State& s) {
  for (const Action& action : s.actions) {
    if (action.kind == ActionKind::Attribute && action.attribute == "xml:space") return false;
  }
  std::size_t pieces = 0;
  for (std::uint32_t i = 0; i < s.slots.size(); ++i) {
    Slot& slot = s.slots[i];
    switch (slot.kind) {
      case SlotKind::Name:
        MustEdit(slot.node, CutOutput::Marker(i, CutOutput::Form::Raw));
        pieces += 2;
        continue;
      case SlotKind::TextValue:
      case SlotKind::FirstLine:
        MustEdit(slot.node, CutOutput::Marker(i, CutOutput::Form::Escaped));
        break;
      case SlotKind::AttributeValue:
      case SlotKind::Style:
        MustEditAttribute(slot.node, slot.attribute,
                          CutOutput::Marker(i, CutOutput::Form::Escaped));
        break;
      case SlotKind::Lines:
      case SlotKind::Drawn:
        break;  // marked already
    }
    ++pieces;
  }
  std::string written;
  xmltree::StringSink sink(written);
  if (!xmltree::OutputDocument((*s.doc).root(), sink)) return false;
  return s.cut.cut(written, s.slots.size(), pieces);
}

}  // namespace

Template::Template(std::unique_ptr<State> state) : state_(std::move(state)) {}
Template::~Template() = default;

Drawer::~Drawer() = default;

TemplateResult Template::Read(ByteSource& svg, std::span<const Action> actions) {
  return Read(svg, actions, nullptr);
}

TemplateResult Template::Read(ByteSource& svg, std::span<const Action> actions,
                              const Drawer* drawer) {
  try {
    if (Error err = CheckActions(actions)) return {nullptr, std::move(err)};
    for (const Action& action : actions) {
      if (action.kind == ActionKind::Code && drawer == nullptr) {
        return {nullptr, Error(ErrorKind::InvalidArgument,
                               "filler: the code for label " + xmltree::QuoteString(action.label) +
                                   " needs a drawer, and the template has none")};
      }
    }

    xmltree::ParseResult parsed = xmltree::ParseDocument(svg);
    if (parsed.err) return {nullptr, std::move(parsed.err)};

    auto state = std::make_unique<State>();
    State& s = *state;
    s.doc = std::move(parsed.document);
    s.drawer = drawer;
    s.actions.assign(actions.begin(), actions.end());
    s.callerActions = actions.size();
    s.places = FindPlaces(*s.doc, s.actions);
    if (s.places.err) return {nullptr, std::move(s.places.err)};
    // Each image link that no action sets is an action of its own, holding the template's
    // link until it is given another.
    for (std::size_t i = 0; i < s.places.imageLinks.size(); ++i) {
      const ImageLinkPlace& link = s.places.imageLinks[i];
      Action action{ActionKind::Attribute, {}, {}, s.places.imageLinkFacts[i].link};
      s.actions.push_back(std::move(action));
      s.places.places.push_back({link.element, link.attribute, PlaceKind::Attribute, 0});
      s.places.starts.push_back(s.places.places.size());
    }
    s.values.reserve(s.actions.size());
    for (const Action& action : s.actions) {
      s.values.emplace_back(action.value.begin(), action.value.end());
    }
    s.views.resize(s.actions.size());
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      s.views[i] = std::string_view(s.values[i].data(), s.values[i].size());
    }
    for (std::size_t i = 0; i < s.callerActions; ++i) {
      std::size_t count = 0;
      for (std::size_t k = s.places.starts[i]; k < s.places.starts[i + 1]; ++k) {
        count += s.places.places[k].kind == PlaceKind::Lines ? 0 : 1;
      }
      s.placeCounts.push_back(count);
      s.drawnPlaces.emplace_back();
      for (std::size_t k = s.places.starts[i]; k < s.places.starts[i + 1]; ++k) {
        const Place& place = s.places.places[k];
        if (place.kind == PlaceKind::Drawn) {
          s.drawnPlaces.back().push_back(&s.places.drawn[place.group]);
        }
      }
    }
    MakeSlots(s);
    MarkGenerated(s);

    // Once cut, the text holds all the template still needs: the tree goes.
    s.isCut = CutTemplate(s);
    if (s.isCut) {
      s.doc.reset();
      s.places.places = {};
      for (Slot& slot : s.slots) slot.node = {};
    } else if (s.generatedSlots > 0 || !s.places.dropped.empty()) {
      // Written from the tree, the lines still come from a cut of each document: one made now
      // shows that the template's own bytes leave the markers apart.
      xmltree::StringSink sink(s.treeText);
      // A string sink refuses a piece only for want of memory.
      if (!xmltree::OutputDocument((*s.doc).root(), sink)) return {nullptr, OutOfMemoryError()};
      if (!s.cut.cut(s.treeText, s.slots.size(), s.generatedSlots, true)) {
        return {nullptr, Error(ErrorKind::InvalidArgument,
                               "filler: the template holds bytes like the marks of its places "
                               "(control characters in a comment, say), and its texts are laid "
                               "out in lines, which need them")};
      }
    }
    return {std::unique_ptr<Template>(new Template(std::move(state))), {}};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return {nullptr, OutOfMemoryError()};
}

std::size_t Template::actionCount() const noexcept {
  return state_->callerActions;
}

std::size_t Template::placeCount(std::size_t action) const noexcept {
  if (action >= actionCount()) return 0;
  return state_->placeCounts[action];
}

namespace {

Error NoSuchAction(std::size_t action, std::size_t count) {
  return Error(ErrorKind::InvalidArgument, "filler: there is no action " + std::to_string(action) +
                                               " in a template of " + std::to_string(count) +
                                               " actions");
}

}  // namespace

Error Template::check(std::size_t action, std::string_view value) const {
  try {
    if (action >= actionCount()) return NoSuchAction(action, actionCount());
    const Action& a = state_->actions[action];
    if (Error err = CheckValue(a, value)) return err;
    const ActionFacts& facts = state_->places.facts[action];
    if (a.kind == ActionKind::Code && state_->drawer != nullptr) {
      for (const DrawnPlace* place : state_->drawnPlaces[action]) {
        if (Error err = state_->drawer->check(a, value, *place)) {
          return Error(err.kind(), "filler: the code for label " + xmltree::QuoteString(a.label) +
                                       ": " + std::string(err.message()));
        }
      }
    }
    if (a.kind == ActionKind::Text && !facts.singleLine.empty() && HasLineBreak(value)) {
      return Error(
          ErrorKind::InvalidArgument,
          "filler: the text for label " + xmltree::QuoteString(a.label) +
              " has line breaks, but its text cannot be laid out in lines: " + facts.singleLine);
    }
    return {};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return OutOfMemoryError();
}

const std::vector<LabelFacts>& Template::labels() const noexcept {
  return state_->places.labels;
}

const ActionFacts& Template::facts(std::size_t action) const noexcept {
  // Nothing reached, for an index that names no action (as placeCount counts no place).
  static const ActionFacts kNone;
  return action < actionCount() ? state_->places.facts[action] : kNone;
}

const std::vector<ImageLinkFacts>& Template::imageLinks() const noexcept {
  return state_->places.imageLinkFacts;
}

Error Template::set(std::size_t action, std::string_view value) {
  try {
    if (action >= actionCount()) return NoSuchAction(action, actionCount());
    if (Error err = check(action, value)) return err;
    // A vector that must grow copies the value before it lets the old one go, so a failed
    // allocation leaves the previous value.
    state_->values[action].assign(value.begin(), value.end());
    return {};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return OutOfMemoryError();
}

Error Template::setImageLink(std::size_t link, std::string_view value) {
  try {
    if (link >= imageLinks().size()) {
      return Error(ErrorKind::InvalidArgument, "filler: there is no image link " +
                                                   std::to_string(link) + " in a template of " +
                                                   std::to_string(imageLinks().size()));
    }
    if (!xmltree::IsValidXmlText(value)) {
      return Error(ErrorKind::InvalidArgument,
                   "filler: the image link is not UTF-8 XML text: " + xmltree::QuoteString(value));
    }
    state_->values[state_->callerActions + link].assign(value.begin(), value.end());
    return {};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return OutOfMemoryError();
}

bool Template::write(OutputSink& sink) {
  try {
    State& s = *state_;
    // The views are made anew before each write: a value set since may have moved.
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      s.views[i] = std::string_view(s.values[i].data(), s.values[i].size());
    }
    if (s.isCut) return s.cut.write(sink, s);
    Apply(s);
    if (s.generatedSlots == 0 && s.places.dropped.empty())
      return xmltree::OutputDocument((*s.doc).root(), sink);
    s.treeText.clear();
    xmltree::StringSink text(s.treeText);
    if (!xmltree::OutputDocument((*s.doc).root(), text)) return false;
    if (!s.cut.cut(s.treeText, s.slots.size(), s.generatedSlots, true)) return false;
    return s.cut.write(sink, s);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}

}  // namespace svgfill::filler
