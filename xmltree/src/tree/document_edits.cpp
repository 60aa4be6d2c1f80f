// Changes to a tree through the Document's edits: names and texts set, attributes set and
// added, nodes appended. Each either makes its change whole or, when memory runs out, leaves the
// tree as it was and says so; nothing is thrown past it.
#include <new>
#include <span>
#include <stdexcept>

#include "svgfill/xmltree/document.h"
#include "tree/document_storage.h"

namespace svgfill::xmltree {

namespace {

// Runs `change`, which throws std::bad_alloc or std::length_error when memory runs out and
// changes the tree only after its last allocation.
template <class Change>
Error Guarded(Change&& change) noexcept {
  try {
    change();
    return {};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return OutOfMemoryError();
}

void SetText(DocumentStorage& s, std::uint32_t node, std::string_view data) {
  const bool edited = (s.nodes[node].info & kEditedBit) != 0;
  std::uint32_t slot = s.nodes[node].name;
  const unsigned char* text = s.editText(slot, edited, data);
  NodeRecord& r = s.nodes[node];
  r.text = text;
  r.name = slot;
  r.info |= kEditedBit;
}

void RemakeList(DocumentStorage& s, std::uint32_t element, std::size_t index,
                const std::string_view* value, std::span<const XmlAttr> added) {
  s.remakeList(
      s.nodes[element].text,
      [&](std::uint32_t i, std::string_view current) {
        return value != nullptr && i == index ? *value : current;
      },
      added);
  const unsigned char* list = s.editList(element);
  NodeRecord& r = s.nodes[element];
  r.text = list;
  SetSpace(r, s.spaceSetting(list));
}

}  // namespace

Error Document::setData(XmlNode node, std::string_view data) {
  DocumentStorage& s = *storage_;
  return Guarded([&] {
    NodeRecord& r = s.nodes[node.index_];
    switch (KindOf(r)) {
      case NodeKind::Element: {
        const QualifiedName q = s.elementNames[r.name];
        const std::uint32_t name = s.elementNames.intern(q.prefix, s.names.intern(data), q.space);
        s.nodes[node.index_].name = name;
        break;
      }
      case NodeKind::Declaration: {
        const NameId target = s.names.intern(data);
        s.nodes[node.index_].name = target;
        break;
      }
      case NodeKind::Text:
      case NodeKind::CData:
      case NodeKind::Comment:
      case NodeKind::Directive:
        SetText(s, node.index_, data);
        break;
      case NodeKind::Document:
        break;
    }
  });
}

Error Document::setAttribute(XmlNode element, const XmlAttr& attr) {
  DocumentStorage& s = *storage_;
  const NameId space = s.names.find(attr.space);
  const NameId local = s.names.find(attr.local);
  // The index of the first attribute of that name, if there is one.
  const ListView list(s.nodes[element.index_].text);
  std::size_t index = list.size();
  if (space != kNoName && local != kNoName) {
    index = list.find([&](ListEntry entry, std::uint32_t) {
      const QualifiedName& q = s.attributeNames[entry.name()];
      return q.prefix == space && q.local == local;
    });
  }
  if (index < list.size()) return setAttributeValue(element, index, attr.value);
  return appendAttributes(element, std::span<const XmlAttr>(&attr, 1));
}

Error Document::setAttributeValue(XmlNode element, std::size_t index, std::string_view value) {
  DocumentStorage& s = *storage_;
  return Guarded([&] { RemakeList(s, element.index_, index, &value, {}); });
}

Error Document::appendAttributes(XmlNode element, std::span<const XmlAttr> added) {
  DocumentStorage& s = *storage_;
  return Guarded([&] { RemakeList(s, element.index_, 0, nullptr, added); });
}

void Document::makeText(XmlNode node) noexcept {
  NodeRecord& r = storage_->nodes[node.index_];
  if (KindOf(r) == NodeKind::CData) {
    r.info = (r.info & ~kKindMask) | static_cast<std::uint32_t>(NodeKind::Text);
  }
}

XmlNode Document::appendChild(XmlNode parent, NodeKind kind, std::string_view data) {
  DocumentStorage& s = *storage_;
  std::uint32_t index = kNoNode;
  const Error err = Guarded([&] {
    // The text first, then the node: what fails leaves no node behind.
    std::uint32_t slot = 0;
    const unsigned char* text = s.editText(slot, false, data);
    index = s.addNode(kind, parent.level() + 1);
    NodeRecord& node = s.nodes[index];
    node.text = text;
    node.name = slot;
    node.info |= kEditedBit;
    LinkLastChild(s.nodes, parent.index_, index);
  });
  if (err) return {};
  return XmlNode(this, index);
}

}  // namespace svgfill::xmltree
