#include "svgfill/filler/template.h"

#include <string>
#include <vector>

#include "action_check.h"
#include "places.h"
#include "svgfill/xmltree/document.h"
#include "tree_edits.h"

namespace svgfill::filler {

struct Template::State {
  std::unique_ptr<xmltree::Document> doc;
  std::vector<Action> actions;
  // Each action's current value; the tree views these bytes while it is written. Vectors
  // rather than strings: assigning to a string allocates a copy first in unoptimised builds of
  // libstdc++ 12, while a vector reuses its storage whenever the value fits.
  std::vector<std::vector<char>> values;
  Places places;
};

Template::Template(std::unique_ptr<State> state) : state_(std::move(state)) {}
Template::~Template() = default;

TemplateResult Template::Read(ByteSource& svg, std::span<const Action> actions) {
  if (Error err = CheckActions(actions)) return {nullptr, std::move(err)};

  xmltree::ParseResult parsed = xmltree::ParseDocument(svg);
  if (parsed.err) return {nullptr, std::move(parsed.err)};

  auto state = std::make_unique<State>();
  state->doc = std::move(parsed.document);
  state->actions.assign(actions.begin(), actions.end());
  state->values.reserve(actions.size());
  for (const Action& action : actions) state->values.emplace_back(action.value.begin(), action.value.end());
  state->places = FindPlaces(*state->doc, state->actions);
  if (state->places.err) return {nullptr, std::move(state->places.err)};
  return {std::unique_ptr<Template>(new Template(std::move(state))), {}};
}

std::size_t Template::actionCount() const noexcept { return state_->actions.size(); }

std::size_t Template::placeCount(std::size_t action) const {
  return state_->places.starts.at(action + 1) - state_->places.starts[action];
}

Error Template::set(std::size_t action, std::string_view value) {
  if (Error err = CheckValue(state_->actions.at(action), value)) return err;
  state_->values[action].assign(value.begin(), value.end());
  return {};
}

bool Template::write(OutputSink& sink) {
  const Places& p = state_->places;
  // The views are set anew before each write: a value set since may have moved.
  for (std::size_t i = 0; i < state_->actions.size(); ++i) {
    std::string_view value(state_->values[i].data(), state_->values[i].size());
    ActionKind kind = state_->actions[i].kind;
    for (std::size_t k = p.starts[i]; k < p.starts[i + 1]; ++k) {
      const Place& place = p.places[k];
      switch (kind) {
        case ActionKind::Rename: edits::SetName(place.node, value); break;
        case ActionKind::Text: edits::SetText(place.node, value); break;
        case ActionKind::Attribute: edits::SetAttributeValue(place.node, place.attribute, value); break;
      }
    }
  }
  return edits::WriteTree(*state_->doc, sink);
}

}  // namespace svgfill::filler
