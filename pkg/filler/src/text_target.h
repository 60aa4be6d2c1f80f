// Where the text of a labelled element goes, as the drawing shows it: its first text element
// (itself, or the first text or flowRoot in document order under it), in that Inkscape's first
// line (a tspan with sodipodi:role="line", the first flowPara of a flowRoot) or the text
// itself; the first text node there that is not white space between elements takes the value
// and every other text node of the text becomes empty. The text's other lines are dropped from
// the documents, whose lines are the value's. An element with no text or flowRoot under it
// (a group holding a title, a text content element labelled itself) gives its first such text
// node. Found during the one walk over the tree, in time linear in its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "line_layout.h"
#include "svgfill/filler/template_facts.h"
#include "svgfill/xmltree/document.h"
#include "edit_checks.h"
#include "tree_reading.h"

namespace svgfill::filler {

// One text node that a Text action sets.
struct TextPlace {
  std::uint32_t action;
  xmltree::XmlNode node;
  // Into the layouts of TextTargets::finish for a text whose value is laid out in lines;
  // kNoLayout for one that takes the value whole.
  std::uint32_t layout;
};
inline constexpr std::uint32_t kNoLayout = 0xFFFFFFFF;

class TextTargets {
 public:
  TextTargets(xmltree::Document& doc, std::vector<ActionFacts>& facts) : doc_(doc), facts_(facts) {}

  // An element opens; `textActions` are the Text actions whose label it carries. Call before
  // the element's own places are found: they count only when insideDroppedLine() is false.
  void open(xmltree::XmlNode element, std::span<const std::uint32_t> textActions);
  void text(xmltree::XmlNode node);
  void close(xmltree::XmlNode element);

  // True while the walk is inside a line that the documents drop.
  [[nodiscard]] bool insideDroppedLine() const noexcept { return droppedDepth_ > 0; }

  // After the walk: adds a text node to each target that had none, makes the layouts of the
  // texts laid out in lines (their copies' ids kept apart from `idStems`, every id of the
  // template without its final digits) with the element each one's further lines go into, as
  // its last children, and gives every place found and the dropped lines.
  void finish(const std::unordered_set<std::string>& idStems, std::vector<TextPlace>& places,
              std::vector<LineLayout>& layouts, std::vector<xmltree::XmlNode>& hosts,
              std::vector<xmltree::XmlNode>& dropped);

 private:
  struct Frame {
    xmltree::XmlNode element;
    FontContext font;
    xmltree::XmlNode textElement;  // the nearest text or flowRoot, itself included
    xmltree::XmlNode lineElement;  // the child of textElement that holds this one, itself included
    FontContext lineFont;          // lineElement's
    bool onPath = false;           // inside a textPath
    bool dropped = false;
    bool target = false;               // the text of some action: its other text nodes become empty
    signed char hasElementChild = -1;  // found when first needed
    std::size_t textElementsBefore = 0;
    std::size_t labelledTextActions = 0;  // the Text actions of its own labels, on labelled_
  };
  struct Waiting {
    std::uint32_t action;
    xmltree::XmlNode scope;  // the target's text node lies in it
  };
  struct Seeker {
    std::uint32_t action;
    xmltree::XmlNode element;    // the labelled element
    xmltree::XmlNode candidate;  // its first text node, for want of a text element
    std::uint32_t candidateLayout = kNoLayout;
    bool candidateOnPath = false;
  };
  // What a text laid out in lines needs, found where its text node is.
  struct LayoutRequest {
    xmltree::XmlNode textElement;
    xmltree::XmlNode lineElement;  // none for a text without line elements
    FontContext font;
    bool onPath = false;  // for a text added to a target: it takes no lines
  };

  void becomeTarget(xmltree::XmlNode element, std::span<const std::uint32_t> actions, Frame& frame);
  void found(std::uint32_t action, xmltree::XmlNode node, std::uint32_t layout, bool onPath);
  std::uint32_t layoutOf(xmltree::XmlNode node, const Frame& where);
  [[nodiscard]] bool hasElementChild(Frame& frame);

  xmltree::Document& doc_;
  std::vector<ActionFacts>& facts_;
  std::vector<Frame> frames_;
  std::vector<std::uint32_t> labelled_;
  std::vector<Waiting> waiting_;
  std::vector<Seeker> seekers_;
  std::size_t seekersWithCandidate_ = 0;  // seekers_[0, this) have one
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> lineScopes_;  // first lines
  std::unordered_set<std::uint32_t> droppedLines_;
  std::vector<xmltree::XmlNode> droppedList_;
  std::size_t droppedDepth_ = 0;
  std::size_t targetDepth_ = 0;
  std::size_t textElements_ = 0;
  std::vector<TextPlace> places_;
  std::vector<xmltree::XmlNode> lastNode_;  // each action's last place, so that none is taken twice
  std::vector<Waiting> textless_;           // targets without a text node
  std::vector<LayoutRequest> textlessContext_;  // one per textless_ entry
  std::vector<LayoutRequest> requests_;
  std::unordered_map<std::uint32_t, std::uint32_t> layoutByNode_;
  std::vector<std::uint32_t> scratch_;
};

}  // namespace svgfill::filler
