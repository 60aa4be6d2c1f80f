/*
 * Finds, in one walk over the tree, the text node that each text action writes, and prepares the
 * layouts for further lines. The caller reports the walk through open, text and close in document
 * order, and finish comes once after it. Actions on an element with text content wait for its
 * first usable text node; those on other elements seek a text inside. Stacks of frames, waiting
 * actions and seekers carry this state, and close settles whatever found no node. finish then adds
 * the missing nodes and builds the layouts.
 */
#include "edit_checks.h"
#include "tree_reading.h"
#include "text_target.h"

#include <string>

namespace svgfill::filler {

namespace {

using xmltree::XmlNode;

constexpr std::string_view kSodipodiNamespace =
    "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";

// Elements whose content is text that a renderer shows or a reader of the drawing reads.
bool IsTextContentElement(std::string_view local) {
  // Names are compared without their prefix or namespace, and with case.
  static constexpr std::string_view kNames[] = {"text",     "tspan",   "textPath", "tref",
                                                "title",    "desc",    "flowRoot", "flowPara",
                                                "flowSpan", "flowDiv", "flowLine", "flowRegion"};
  for (std::string_view name : kNames) {
    if (local == name) return true;
  }
  return false;
}

// The value of the element's attribute without a prefix named `local`; false without one.
bool PlainAttribute(XmlNode element, std::string_view local, std::string_view& value) {
  reading::AttributeCursor attributes(element);
  reading::AttributeView a;
  while (attributes.next(a)) {
    // A prefixed attribute such as sodipodi:x must not be taken for x.
    if (a.prefix.empty() && a.local == local) {
      value = a.value;
      return true;
    }
  }
  return false;
}

// Inkscape's line of a text: a tspan with sodipodi:role="line".
bool IsInkscapeLine(XmlNode element) {
  if (element.data() != "tspan") return false;
  reading::AttributeCursor attributes(element);
  reading::AttributeView a;
  while (attributes.next(a)) {
    if (a.local == "role" && (a.namespaceUri == kSodipodiNamespace || a.prefix == "sodipodi")) {
      // The first role attribute that matches decides, whatever follows it.
      return a.value == "line";
    }
  }
  return false;
}

// True for empty text too. A no-break space is not XML space, so it counts as text.
bool IsXmlSpaceOnly(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string WrittenName(std::string_view prefix, std::string_view local) {
  std::string name(prefix);
  if (!name.empty()) name += ':';
  name += local;
  return name;
}

}  // namespace

// The answer is kept in the frame, where a negative value means not looked yet, so an element with
// many text nodes has its children scanned once.
bool TextTargets::hasElementChild(Frame& frame) {
  if (frame.hasElementChild < 0) {
    frame.hasElementChild = 0;
    for (XmlNode child = frame.element.firstChild(); child; child = child.nextSibling()) {
      if ((child.kind() == xmltree::NodeKind::Element)) {
        frame.hasElementChild = 1;
        break;
      }
    }
  }
  return frame.hasElementChild > 0;
}

void TextTargets::open(XmlNode element, std::span<const std::uint32_t> textActions) {
  Frame f;
  // Points into frames_, so it must not be used after the push_back at the end.
  const Frame* up = frames_.empty() ? nullptr : &frames_.back();
  f.element = element;
  std::string_view style, fontSize;
  (void)PlainAttribute(element, "style", style);
  (void)PlainAttribute(element, "font-size", fontSize);
  f.font = ElementFont(up != nullptr ? up->font : FontContext{}, style, fontSize);
  const std::string_view local = element.data();
  const bool isText = local == "text" || local == "flowRoot";
  if (isText) {
    f.textElement = element;
  } else if (up != nullptr) {
    f.textElement = up->textElement;
    // The line element is the child directly under the text element, and deeper elements inherit
    // it: for a tspan B inside a tspan A of a text, both frames name A, with A's font.
    f.lineElement = up->textElement && up->element == up->textElement ? element : up->lineElement;
    f.lineFont = f.lineElement == element ? f.font : up->lineFont;
  }
  f.onPath = (up != nullptr && up->onPath) || local == "textPath";
  // becomeTarget fills droppedLines_ when the parent text opens, so the lines are known before the
  // walk reaches them.
  f.dropped = droppedLines_.contains(element.index());
  if (f.dropped) ++droppedDepth_;
  if (droppedDepth_ > 0) {
    for (std::uint32_t action : textActions) {
      std::string& name = facts_[action].elementInDroppedLine;
      if (name.empty()) name = WrittenName(element.prefix(), local);
    }
    // Nothing in a dropped line becomes a target or a seeker, but the frame is still pushed,
    // because close pops one for each element.
    frames_.push_back(f);
    return;
  }
  const bool textContent = IsTextContentElement(local);
  // Taken before this element counts itself; close compares it with the total to see whether any
  // text content opened inside.
  f.textElementsBefore = textElements_;
  f.labelledTextActions = textActions.size();
  labelled_.insert(labelled_.end(), textActions.begin(), textActions.end());
  if (textContent) ++textElements_;

  scratch_.clear();
  if (isText) {
    // Every element still looking for its text finds this one.
    for (const Seeker& s : seekers_) scratch_.push_back(s.action);
    // A text or flowRoot serves all open seekers at once, so candidates they met earlier are given
    // up for it.
    seekers_.clear();
    seekersWithCandidate_ = 0;
  }
  if (textContent) {
    scratch_.insert(scratch_.end(), textActions.begin(), textActions.end());
  } else {
    // An element such as a group has no text of its own: its actions wait for the first text or
    // flowRoot inside, or fall back on a plain text node.
    for (std::uint32_t action : textActions) seekers_.push_back({action, element, {}, kNoLayout});
  }
  if (!scratch_.empty()) becomeTarget(element, scratch_, f);
  if (auto line = lineScopes_.find(element.index()); line != lineScopes_.end()) {
    for (std::uint32_t action : line->second) waiting_.push_back({action, element});
  }
  frames_.push_back(f);
}

// A text made of lines keeps its first line for the value and drops the others: of three line
// tspans, the first gets the actions through lineScopes_, and the second and third go to
// droppedLines_. Only direct children count as lines.
void TextTargets::becomeTarget(XmlNode element, std::span<const std::uint32_t> actions,
                               Frame& frame) {
  frame.target = true;
  ++targetDepth_;
  const std::string_view local = element.data();
  if (local == "text" || local == "flowRoot") {
    const bool flow = local == "flowRoot";
    XmlNode first;
    for (XmlNode child = element.firstChild(); child; child = child.nextSibling()) {
      if (!(child.kind() == xmltree::NodeKind::Element)) continue;
      if (flow ? child.data() != "flowPara" : !IsInkscapeLine(child)) continue;
      if (!first) {
        first = child;
      } else if (droppedLines_.insert(child.index()).second) {
        droppedList_.push_back(child);
      }
    }
    if (first) {
      std::vector<std::uint32_t>& waiting = lineScopes_[first.index()];
      waiting.insert(waiting.end(), actions.begin(), actions.end());
      // Nothing waits yet: open queues the actions when it reaches the first line. Text before
      // that line is emptied by the target's depth instead of taking the value.
      return;
    }
  }
  for (std::uint32_t action : actions) waiting_.push_back({action, element});
}

void TextTargets::text(XmlNode node) {
  if (droppedDepth_ > 0 || frames_.empty()) return;
  Frame& where = frames_.back();
  // Space beside child elements is taken for indentation, which must not receive a value. In an
  // element without child elements, the same space is its text and can.
  const bool between = IsXmlSpaceOnly(node.data()) && hasElementChild(where);
  if (!between && !waiting_.empty()) {
    node.document().makeText(node);
    const std::uint32_t layout = layoutOf(node, where);
    for (const Waiting& w : waiting_) found(w.action, node, layout, where.onPath);
    // One node serves all waiting actions, as when a text and its first tspan are both labelled
    // and the text starts inside the tspan.
    waiting_.clear();
  } else if (targetDepth_ > 0) {
    // The rest of a target's text would otherwise stand beside the new value: in a text holding
    // "Hello " and a tspan "you", the first node takes the value and "you" is emptied.
    node.document().makeText(node);
    MustEdit(node, {});
  }
  if (!between && seekersWithCandidate_ < seekers_.size()) {
    node.document().makeText(node);
    const std::uint32_t layout = layoutOf(node, where);
    // Seekers below seekersWithCandidate_ already have a node; new ones are pushed at the end, so
    // this range is exactly those without one.
    for (std::size_t i = seekersWithCandidate_; i < seekers_.size(); ++i) {
      seekers_[i].candidate = node;
      seekers_[i].candidateLayout = layout;
      seekers_[i].candidateOnPath = where.onPath;
    }
    seekersWithCandidate_ = seekers_.size();
  }
}

void TextTargets::found(std::uint32_t action, XmlNode node, std::uint32_t layout, bool onPath) {
  if (lastNode_.size() <= action) lastNode_.resize(action + 1);
  // An action can meet a node twice running, as when a group and the text in it carry the same
  // label; the place is recorded once.
  if (lastNode_[action] == node) return;
  lastNode_[action] = node;
  places_.push_back({action, node, layout});
  if (onPath && facts_[action].singleLine.empty()) facts_[action].singleLine = "on a path";
}

// Gives the number of the node's layout, or kNoLayout where lines cannot be laid out: outside a
// text, on a path, or in a flowRoot but outside its flowPara.
std::uint32_t TextTargets::layoutOf(XmlNode node, const Frame& where) {
  if (!where.textElement || where.onPath) return kNoLayout;
  LayoutRequest request;
  request.textElement = where.textElement;
  // Text directly in the text element has no line to copy, so lineElement stays empty and finish
  // makes bare tspans.
  if (where.element != where.textElement) {
    request.lineElement = where.lineElement;
    request.font = where.lineFont;
  } else {
    request.font = where.font;
  }
  if (where.textElement.data() == "flowRoot" &&
      (!request.lineElement || request.lineElement.data() != "flowPara")) {
    return kNoLayout;
  }
  // A node asked for twice, by waiting actions and by seekers, keeps one layout.
  auto [at, isNew] =
      layoutByNode_.try_emplace(node.index(), static_cast<std::uint32_t>(requests_.size()));
  if (isNew) requests_.push_back(request);
  return at->second;
}

// Undoes the matching open, so the calls must nest as the elements do. Entries of inner elements
// are gone by now, which leaves this element's own at the end of each stack.
void TextTargets::close(XmlNode element) {
  Frame f = frames_.back();
  frames_.pop_back();
  if (f.dropped) --droppedDepth_;
  if (f.labelledTextActions > 0) {
    const bool textContent = IsTextContentElement(element.data());
    for (std::size_t i = labelled_.size() - f.labelledTextActions; i < labelled_.size(); ++i) {
      std::string& name = facts_[labelled_[i]].elementWithoutText;
      // Notes the element's name for the facts when no text content opened anywhere inside it.
      if (!textContent && textElements_ == f.textElementsBefore && name.empty()) {
        name = WrittenName(element.prefix(), element.data());
      }
    }
    labelled_.resize(labelled_.size() - f.labelledTextActions);
  }
  if (f.target) --targetDepth_;
  // A target still waiting holds no text node: one is added to it after the walk.
  while (!waiting_.empty() && waiting_.back().scope == element) {
    // textless_ and textlessContext_ grow together: finish reads both with the same index.
    textless_.push_back(waiting_.back());
    waiting_.pop_back();
    LayoutRequest request;
    request.textElement = f.textElement;
    if (f.textElement && f.element != f.textElement) {
      request.lineElement = f.lineElement;
      request.font = f.lineFont;
    } else {
      request.font = f.font;
    }
    // Here onPath stands for every reason to have no layout, not only a path: no text element
    // around, or a flowRoot outside its flowPara.
    request.onPath = f.onPath || !f.textElement ||
                     (f.textElement.data() == "flowRoot" &&
                      (!request.lineElement || request.lineElement.data() != "flowPara"));
    textlessContext_.push_back(request);
  }
  while (!seekers_.empty() && seekers_.back().element == element) {
    const Seeker s = seekers_.back();
    seekers_.pop_back();
    if (s.candidate) {
      // No text or flowRoot came, so the first text node met inside takes the value.
      found(s.action, s.candidate, s.candidateLayout, s.candidateOnPath);
    } else {
      textless_.push_back({s.action, element});
      LayoutRequest request;
      request.onPath = true;  // no lines: the text is added to an element that is no text
      textlessContext_.push_back(request);
    }
  }
  // Without this, the next seeker pushed would sit below the count and never get a candidate: with
  // two served seekers and one closed, the count must drop from 2 to 1.
  if (seekersWithCandidate_ > seekers_.size()) seekersWithCandidate_ = seekers_.size();
}

// Call it once, after the last close: it changes the tree and moves the results out. layouts[i]
// and hosts[i] both belong to requests_[i], which is the number a place carries as its layout.
void TextTargets::finish(const std::unordered_set<std::string>& idStems,
                         std::vector<TextPlace>& places, std::vector<LineLayout>& layouts,
                         std::vector<XmlNode>& hosts, std::vector<XmlNode>& dropped) {
  // Added after the walk, so that the walk never meets them. The actions of one scope are next
  // to each other and share its new node.
  XmlNode scope;
  XmlNode added;
  std::uint32_t addedLayout = kNoLayout;
  for (std::size_t i = 0; i < textless_.size(); ++i) {
    const Waiting& w = textless_[i];
    if (w.scope != scope) {
      scope = w.scope;
      added = MustAppendText(doc_, scope);
      addedLayout = kNoLayout;
      const LayoutRequest& request = textlessContext_[i];
      // The layout of an added node is numbered here directly; the further actions of the same
      // scope reuse it through addedLayout.
      if (!request.onPath) {
        addedLayout = static_cast<std::uint32_t>(requests_.size());
        requests_.push_back(request);
      }
    }
    found(w.action, added, addedLayout, false);
  }

  std::unordered_set<std::string> prefixes;
  std::vector<std::string> problems(requests_.size());
  layouts.reserve(requests_.size());
  for (std::size_t i = 0; i < requests_.size(); ++i) {
    const LayoutRequest& r = requests_[i];
    const bool flow = r.textElement.data() == "flowRoot";
    std::vector<LineLayout::Attribute> attributes;
    std::string elementName;
    std::string x;
    double baseY = 0;
    std::string_view xText, yText;
    if (r.lineElement) {
      elementName = WrittenName(r.lineElement.prefix(), r.lineElement.data());
      reading::AttributeCursor cursor(r.lineElement);
      reading::AttributeView a;
      while (cursor.next(a)) {
        attributes.push_back({WrittenName(a.prefix, a.local), std::string(a.value)});
        // The line's own x and y are already among the copied attributes; they are noted here to
        // tell whether the text element's must stand in.
        if (a.prefix.empty() && a.local == "x") xText = a.value;
        if (a.prefix.empty() && a.local == "y") yText = a.value;
      }
    } else {
      elementName = WrittenName(r.textElement.prefix(), "tspan");
    }
    std::string_view textX, textY;
    const bool textHasX = PlainAttribute(r.textElement, "x", textX);
    const bool textHasY = PlainAttribute(r.textElement, "y", textY);
    if (!flow) {
      double value = 0;
      // A line without an x takes the text element's, so that the further lines have one to start
      // at.
      if (xText.empty() && textHasX) {
        if (FirstCoordinate(textX, value)) {
          x = FormatCoordinate(value);
        } else {
          problems[i] = "its x " + std::string(textX) + " is not a number";
        }
      }
      // The line's own y comes first, then the text element's; with neither, baseY stays 0.
      std::string_view from = !yText.empty() ? yText : textHasY ? textY : std::string_view();
      if (!from.empty() && !FirstCoordinate(from, baseY)) {
        problems[i] = "the y of its first line, " + std::string(from) + ", is not a number";
      }
    }
    LayoutKind kind = flow            ? LayoutKind::Flow
                      : r.lineElement ? LayoutKind::Copies
                                      : LayoutKind::Bare;
    LineLayout layout(kind, std::move(elementName), std::move(attributes), std::move(x), baseY,
                      flow ? 0 : LineStep(r.font));
    if (layout.hasId()) {
      // The copies' ids: the first id and a number, after a stem that no id of the template
      // and no other text's copies have.
      std::string prefix = layout.firstId() + "-";
      // For a first id "t1" this tries "t1-", then "t1-1-", "t1-2-" and so on until neither set
      // holds the prefix.
      for (std::size_t n = 1; idStems.contains(prefix) || prefixes.contains(prefix); ++n) {
        prefix = layout.firstId() + "-" + std::to_string(n) + "-";
      }
      prefixes.insert(prefix);
      layout.setIdPrefix(std::move(prefix));
    }
    // Added even when problems[i] is set, since leaving one out would shift the numbers that
    // places_ refers to.
    layouts.push_back(std::move(layout));
    hosts.push_back(r.lineElement ? r.lineElement.parent() : r.textElement);
  }
  for (const TextPlace& p : places_) {
    if (p.layout == kNoLayout || problems[p.layout].empty()) continue;
    // A layout's problem reaches every action that writes its node, but a reason already recorded,
    // such as a path, is kept.
    std::string& reason = facts_[p.action].singleLine;
    if (reason.empty()) reason = problems[p.layout];
  }
  places = std::move(places_);
  dropped = std::move(droppedList_);
}

}  // namespace svgfill::filler
