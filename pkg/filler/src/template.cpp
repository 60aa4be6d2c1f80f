#include "svgfill/filler/template.h"

#include <new>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "action_check.h"
#include "cut_output.h"
#include "places.h"
#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/sinks.h"
#include "tree_edits.h"

namespace svgfill::filler {

struct Template::State {
  std::unique_ptr<xmltree::Document> doc;  // released once the output is cut
  std::vector<Action> actions;
  // Each action's current value. Vectors rather than strings: assigning to a string allocates a
  // copy first in unoptimised builds of libstdc++ 12, while a vector reuses its storage whenever
  // the value fits.
  std::vector<std::vector<char>> values;
  std::vector<std::string_view> views;  // of `values`, made anew for each write
  Places places;
  CutOutput cut;
  bool isCut = false;
};

namespace {

// Every place takes its action's value; the tree then views `values` until the next call.
void Apply(Places& p, std::span<const Action> actions, std::span<const std::string_view> values) {
  for (std::size_t i = 0; i < actions.size(); ++i) {
    std::string_view value = values[i];
    ActionKind kind = actions[i].kind;
    for (std::size_t k = p.starts[i]; k < p.starts[i + 1]; ++k) {
      const Place& place = p.places[k];
      switch (kind) {
        case ActionKind::Rename:
          edits::SetName(place.node, value);
          break;
        case ActionKind::Text:
          edits::SetText(place.node, value);
          break;
        case ActionKind::Attribute:
          edits::SetAttributeValue(place.node, place.attribute, value);
          break;
      }
    }
  }
}

// How many values the writer writes: one per place, two for a renamed element (its start and
// end tags), where a place that two actions share counts once.
std::size_t WrittenValues(const Places& p, std::span<const Action> actions) {
  struct Key {
    edits::NodeRef node;
    std::size_t attribute;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const noexcept {
      return std::hash<std::uint32_t>{}(k.node.index()) ^ (k.attribute * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_set<Key, Hash> seen;
  std::size_t count = 0;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    bool attribute = actions[i].kind == ActionKind::Attribute;
    for (std::size_t k = p.starts[i]; k < p.starts[i + 1]; ++k) {
      const Place& place = p.places[k];
      if (!seen.insert({place.node, attribute ? place.attribute : ~std::size_t{0}}).second)
        continue;
      count += actions[i].kind == ActionKind::Rename ? 2 : 1;
    }
  }
  return count;
}

// Writes the template once with markers in its places and cuts the text there. An action on
// xml:space could change, row by row, where the writer trims texts, so the output is then not
// cut.
bool CutTemplate(xmltree::Document& doc, Places& places, std::span<const Action> actions,
                 CutOutput& cut) {
  for (const Action& action : actions) {
    if (action.kind == ActionKind::Attribute && action.attribute == "xml:space") return false;
  }
  std::vector<std::string> markers;
  markers.reserve(actions.size());
  for (std::uint32_t i = 0; i < actions.size(); ++i) {
    markers.push_back(CutOutput::Marker(i, actions[i].kind));
  }
  std::vector<std::string_view> views(markers.begin(), markers.end());
  Apply(places, actions, views);
  std::string written;
  xmltree::StringSink sink(written);
  if (!edits::WriteTree(doc, sink)) return false;
  return cut.cut(written, actions, WrittenValues(places, actions));
}

}  // namespace

Template::Template(std::unique_ptr<State> state) : state_(std::move(state)) {}
Template::~Template() = default;

TemplateResult Template::Read(ByteSource& svg, std::span<const Action> actions) {
  try {
    if (Error err = CheckActions(actions)) return {nullptr, std::move(err)};

    xmltree::ParseResult parsed = xmltree::ParseDocument(svg);
    if (parsed.err) return {nullptr, std::move(parsed.err)};

    auto state = std::make_unique<State>();
    state->doc = std::move(parsed.document);
    state->actions.assign(actions.begin(), actions.end());
    state->values.reserve(actions.size());
    for (const Action& action : actions) {
      state->values.emplace_back(action.value.begin(), action.value.end());
    }
    state->views.resize(actions.size());
    state->places = FindPlaces(*state->doc, state->actions);
    if (state->places.err) return {nullptr, std::move(state->places.err)};

    // Once cut, the text holds all the template still needs: the tree goes.
    state->isCut = CutTemplate(*state->doc, state->places, state->actions, state->cut);
    if (state->isCut) {
      state->doc.reset();
      state->places.places = {};
    }
    return {std::unique_ptr<Template>(new Template(std::move(state))), {}};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return {nullptr, OutOfMemoryError()};
}

std::size_t Template::actionCount() const noexcept {
  return state_->actions.size();
}

std::size_t Template::placeCount(std::size_t action) const noexcept {
  if (action >= actionCount()) return 0;
  return state_->places.starts[action + 1] - state_->places.starts[action];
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
    return CheckValue(state_->actions[action], value);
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

Error Template::set(std::size_t action, std::string_view value) {
  try {
    if (action >= actionCount()) return NoSuchAction(action, actionCount());
    if (Error err = CheckValue(state_->actions[action], value)) return err;
    // A vector that must grow copies the value before it lets the old one go, so a failed
    // allocation leaves the previous value.
    state_->values[action].assign(value.begin(), value.end());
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
    if (s.isCut) return s.cut.write(sink, s.views);
    Apply(s.places, s.actions, s.views);
    return edits::WriteTree(*s.doc, sink);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}

}  // namespace svgfill::filler
