// The document: its storage, the node handles' view of it, and changes to the tree.
#include "svgfill/xmltree/document.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "tree/document_storage.h"

namespace svgfill::xmltree {

using detail::kNoNode;
using detail::NodeRecord;

DocumentStorage::DocumentStorage(Document& owner)
    : document(owner),
      names(arena),
      elementNames(arena, names, QualifiedNames::Form::Element),
      attributeNames(arena, names, QualifiedNames::Form::Attribute) {}

DocumentStorage::~DocumentStorage() {
  std::free(document.nodes);
}

std::uint32_t DocumentStorage::addNode(NodeKind kind, std::int64_t level) {
  Document& d = document;
  if (d.nodeCount == nodeCapacity) {
    // Indexes are 32 bits and kNoNode is none of them.
    if (nodeCapacity >= kNoNode / 2) throw std::bad_alloc();
    const std::uint32_t capacity = nodeCapacity == 0 ? 64 : nodeCapacity * 2;
    void* grown = std::realloc(d.nodes, std::size_t{capacity} * sizeof(NodeRecord));
    if (grown == nullptr) throw std::bad_alloc();
    d.nodes = static_cast<NodeRecord*>(grown);
    nodeCapacity = capacity;
  }
  const std::uint32_t index = d.nodeCount++;
  d.nodes[index] =
      NodeRecord{kNoNode, kNoNode, kNoNode, kNoNode, NodeInfo(kind, level), 0, nullptr};
  return index;
}

namespace {

// Room for a scan's slack after the text, which the writer may read.
void KeepSlack(std::string& s) {
  if (s.capacity() < s.size() + TextStore::kSlack) s.reserve(s.size() + TextStore::kSlack);
}

}  // namespace

const unsigned char* DocumentStorage::editText(std::uint32_t& slot, bool hasSlot,
                                               std::string_view text) {
  if (!hasSlot) {
    slot = static_cast<std::uint32_t>(edits.size());
    edits.emplace_back();
  }
  // Made in the scratch string, since the text may be a view into the edit it replaces; the two
  // then trade places, so both keep their memory for the next change.
  scratch.clear();
  AppendStoredText(scratch, text);
  KeepSlack(scratch);
  edits[slot].swap(scratch);
  return reinterpret_cast<const unsigned char*>(edits[slot].data());
}

const unsigned char* DocumentStorage::editList(std::uint32_t element) {
  auto it = listEdits.find(element);
  if (it == listEdits.end()) {
    // The slot before the entry that names it: when memory runs out between the two, no entry
    // names a slot that is not there.
    edits.emplace_back();
    it = listEdits.emplace(element, static_cast<std::uint32_t>(edits.size() - 1)).first;
  }
  std::string& slot = edits[it->second];
  KeepSlack(scratch);
  slot.swap(scratch);
  return reinterpret_cast<const unsigned char*>(slot.data());
}

template <class ValueOf>
void DocumentStorage::remakeList(const unsigned char* list, ValueOf&& valueOf,
                                 std::span<const XmlAttr> added) {
  ListBuilder out(scratch);
  ListView(list).find([&](ListEntry entry, std::uint32_t i) {
    out.add(entry.name(), valueOf(i, entry.value().text));
    return false;
  });
  for (const XmlAttr& a : added) {
    out.add(attributeNames.intern(names.intern(a.space), names.intern(a.local),
                                  names.intern(a.namespaceUri)),
            a.value);
  }
  out.finish();
}

SpaceSetting DocumentStorage::spaceSetting(const unsigned char* list) const {
  return ListView(list).spaceSetting([&](NameId name) {
    const QualifiedName& q = attributeNames[name];
    return q.prefix == kXmlPrefix && names.text(q.local) == "space";
  });
}

Document::Document() : storage_(std::make_unique<DocumentStorage>(*this)) {
  storage_->addNode(NodeKind::Document, 0);
}

Document::~Document() = default;

void Document::setData(XmlNode node, std::string_view data) {
  DocumentStorage& s = *storage_;
  NodeRecord& r = nodes[node.index_];
  switch (KindOf(r)) {
    case NodeKind::Element: {
      const QualifiedName q = s.elementNames[r.name];
      r.name = s.elementNames.intern(q.prefix, s.names.intern(data), q.space);
      break;
    }
    case NodeKind::Declaration:
      r.name = s.names.intern(data);
      break;
    case NodeKind::Text:
    case NodeKind::CData:
    case NodeKind::Comment:
    case NodeKind::Directive: {
      const bool edited = (r.info & kEditedBit) != 0;
      std::uint32_t slot = r.name;
      const unsigned char* text = s.editText(slot, edited, data);
      NodeRecord& again = nodes[node.index_];
      again.text = text;
      again.name = slot;
      again.info |= kEditedBit;
      break;
    }
    case NodeKind::Document:
      break;
  }
}

void Document::setAttribute(XmlNode element, const XmlAttr& attr) {
  DocumentStorage& s = *storage_;
  const NodeRecord& r = nodes[element.index_];
  const NameId space = s.names.find(attr.space);
  const NameId local = s.names.find(attr.local);
  // The index of the first attribute of that name, if there is one.
  const ListView list(r.text);
  std::size_t index = list.size();
  if (space != kNoName && local != kNoName) {
    index = list.find([&](ListEntry entry, std::uint32_t) {
      const QualifiedName& q = s.attributeNames[entry.name()];
      return q.prefix == space && q.local == local;
    });
  }
  if (index < list.size()) {
    setAttributeValue(element, index, attr.value);
  } else {
    appendAttributes(element, std::span<const XmlAttr>(&attr, 1));
  }
}

void Document::setAttributeValue(XmlNode element, std::size_t index, std::string_view value) {
  DocumentStorage& s = *storage_;
  s.remakeList(
      nodes[element.index_].text,
      [&](std::uint32_t i, std::string_view current) { return i == index ? value : current; }, {});
  NodeRecord& r = nodes[element.index_];
  r.text = s.editList(element.index_);
  SetSpace(r, s.spaceSetting(r.text));
}

void Document::appendAttributes(XmlNode element, std::span<const XmlAttr> added) {
  DocumentStorage& s = *storage_;
  s.remakeList(
      nodes[element.index_].text, [](std::uint32_t, std::string_view current) { return current; },
      added);
  NodeRecord& r = nodes[element.index_];
  r.text = s.editList(element.index_);
  SetSpace(r, s.spaceSetting(r.text));
}

void Document::makeText(XmlNode node) {
  NodeRecord& r = nodes[node.index_];
  if (KindOf(r) == NodeKind::CData) {
    r.info = (r.info & ~detail::kKindMask) | static_cast<std::uint32_t>(NodeKind::Text);
  }
}

XmlNode Document::appendChild(XmlNode parent, NodeKind kind, std::string_view data) {
  DocumentStorage& s = *storage_;
  const std::uint32_t p = parent.index_;
  const std::uint32_t index = s.addNode(kind, parent.level() + 1);
  std::uint32_t slot = 0;
  const unsigned char* text = s.editText(slot, false, data);
  NodeRecord& node = nodes[index];
  node.text = text;
  node.name = slot;
  node.info |= kEditedBit;
  node.parent = p;
  NodeRecord& up = nodes[p];
  if (up.firstChild == kNoNode) {
    up.firstChild = index;
    node.prevSibling = index;
  } else {
    NodeRecord& first = nodes[up.firstChild];
    nodes[first.prevSibling].nextSibling = index;
    node.prevSibling = first.prevSibling;
    first.prevSibling = index;
  }
  return XmlNode(this, index);
}

Document& XmlNode::document() const {
  return static_cast<Document&>(*tree_);
}

std::string_view XmlNode::data() const {
  const NodeRecord& r = record();
  const DocumentStorage& s = document().storage();
  switch (KindOf(r)) {
    case NodeKind::Element:
      return s.names.text(s.elementNames[r.name].local);
    case NodeKind::Declaration:
      return s.names.text(r.name);
    case NodeKind::Document:
      return {};
    default:
      return ReadStoredText(r.text).text;
  }
}

std::string_view XmlNode::prefix() const {
  const NodeRecord& r = record();
  if (KindOf(r) != NodeKind::Element) return {};
  const DocumentStorage& s = document().storage();
  return s.names.text(s.elementNames[r.name].prefix);
}

std::string_view XmlNode::namespaceUri() const {
  const NodeRecord& r = record();
  if (KindOf(r) != NodeKind::Element) return {};
  const DocumentStorage& s = document().storage();
  return s.names.text(s.elementNames[r.name].space);
}

XmlAttrList XmlNode::attrs() const {
  const NodeRecord& r = record();
  const NodeKind kind = KindOf(r);
  if (kind != NodeKind::Element && kind != NodeKind::Declaration) return {};
  return XmlAttrList(&document(), r.text);
}

std::int64_t XmlNode::level() const {
  const NodeRecord& r = record();
  const std::uint32_t held = r.info >> detail::kLevelShift;
  if (held < detail::kLevelLimit) return held;
  // Deeper than the record holds: one more than the parent, up to a node that holds its level.
  std::int64_t above = 0;
  std::uint32_t at = index_;
  for (;;) {
    const NodeRecord& n = tree_->nodes[at];
    const std::uint32_t h = n.info >> detail::kLevelShift;
    if (h < detail::kLevelLimit) return h + above;
    at = n.parent;
    ++above;
  }
}

XmlAttrList::XmlAttrList(const Document* doc, const unsigned char* list)
    : doc_(doc), list_(list), count_(ListView(list).size()) {}

XmlAttrList::iterator XmlAttrList::begin() const {
  if (count_ == 0) return {};
  return iterator(doc_, ListView(list_).first().bytes(), count_);
}

XmlAttr XmlAttrIterator::operator*() const {
  const DocumentStorage& s = doc_->storage();
  const ListEntry entry(at_);
  const QualifiedName& q = s.attributeNames[entry.name()];
  return XmlAttr{s.names.text(q.prefix), s.names.text(q.local), entry.value().text,
                 s.names.text(q.space)};
}

XmlAttrIterator& XmlAttrIterator::operator++() {
  at_ = ListEntry(at_).value().next;
  if (--left_ == 0) at_ = nullptr;
  return *this;
}

XmlAttr XmlAttrList::operator[](std::size_t index) const {
  iterator it = begin();
  for (std::size_t i = 0; i < index; ++i) ++it;
  return *it;
}

}  // namespace svgfill::xmltree
