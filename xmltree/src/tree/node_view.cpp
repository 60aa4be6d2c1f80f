// What a node handle reads: a node's kind, links, data, names and attributes, from its record.
#include <cstdint>
#include <string_view>

#include "svgfill/xmltree/document.h"
#include "tree/document_storage.h"

namespace svgfill::xmltree {

namespace {

// The reference points into the node array, so it holds only until a node is added, which may move
// the records.
const NodeRecord& Record(const XmlNode& node) noexcept {
  return StorageOf(node.document()).nodes[node.index()];
}

}  // namespace

NodeKind XmlNode::kind() const {
  return KindOf(Record(*this));
}

XmlNode XmlNode::parent() const {
  const std::uint32_t at = Record(*this).parent;
  return at == kNoNode ? XmlNode() : XmlNode(doc_, at);
}

XmlNode XmlNode::firstChild() const {
  const std::uint32_t at = Record(*this).firstChild;
  return at == kNoNode ? XmlNode() : XmlNode(doc_, at);
}

XmlNode XmlNode::lastChild() const {
  const NodeArray& nodes = StorageOf(*doc_).nodes;
  const std::uint32_t first = nodes[index_].firstChild;
  // The first child's prevSibling is the list's last node, so no walk is needed; an only child
  // names itself.
  return first == kNoNode ? XmlNode() : XmlNode(doc_, nodes[first].prevSibling);
}

XmlNode XmlNode::nextSibling() const {
  const std::uint32_t at = Record(*this).nextSibling;
  return at == kNoNode ? XmlNode() : XmlNode(doc_, at);
}

XmlNode XmlNode::prevSibling() const {
  const NodeArray& nodes = StorageOf(*doc_).nodes;
  const NodeRecord& r = nodes[index_];
  // The first child's back link is its list's last node.
  if (r.parent != kNoNode && nodes[r.parent].firstChild == index_) return {};
  // A node without a parent skips the test above; a link of kNoNode then gives an empty handle.
  return r.prevSibling == kNoNode ? XmlNode() : XmlNode(doc_, r.prevSibling);
}

std::string_view XmlNode::data() const {
  const NodeRecord& r = Record(*this);
  const DocumentStorage& s = StorageOf(*doc_);
  // The record's name field is an index into elementNames for an element but a plain name id for a
  // declaration, so the kind decides how it is read.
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
  const NodeRecord& r = Record(*this);
  if (KindOf(r) != NodeKind::Element) return {};
  const DocumentStorage& s = StorageOf(*doc_);
  return s.names.text(s.elementNames[r.name].prefix);
}

std::string_view XmlNode::namespaceUri() const {
  const NodeRecord& r = Record(*this);
  if (KindOf(r) != NodeKind::Element) return {};
  const DocumentStorage& s = StorageOf(*doc_);
  return s.names.text(s.elementNames[r.name].space);
}

XmlAttrList XmlNode::attrs() const {
  const NodeRecord& r = Record(*this);
  const NodeKind kind = KindOf(r);
  // Other kinds keep their stored text behind the same pointer, which must not be read as an
  // attribute list.
  if (kind != NodeKind::Element && kind != NodeKind::Declaration) return {};
  return XmlAttrList(doc_, r.text);
}

std::int64_t XmlNode::level() const {
  const NodeRecord& r = Record(*this);
  const std::uint32_t held = r.info >> kLevelShift;
  // A value below the limit is exact; the limit itself stands for that level and all deeper ones.
  if (held < kLevelLimit) return held;
  // Deeper than the record holds: one more than the parent, up to a node that holds its level.
  std::int64_t above = 0;
  std::uint32_t at = index_;
  // For a node at level 16777216 the record holds 16777215, the limit, and so does its parent's.
  // The walk climbs past both, making above 2, and stops at the grandparent, which holds 16777214:
  // the sum is 16777216 again.
  for (;;) {
    const NodeRecord& n = StorageOf(*doc_).nodes[at];
    const std::uint32_t h = n.info >> kLevelShift;
    if (h < kLevelLimit) return h + above;
    at = n.parent;
    ++above;
  }
}

XmlAttrList::XmlAttrList(const Document* doc, const unsigned char* list)
    : doc_(doc), list_(list), count_(ListView(list).size()) {}

XmlAttrList::iterator XmlAttrList::begin() const {
  // An empty list has no first entry to point at, so it gives a default iterator.
  if (count_ == 0) return {};
  return iterator(doc_, ListView(list_).first().bytes(), count_);
}

XmlAttr XmlAttrIterator::operator*() const {
  const DocumentStorage& s = StorageOf(*doc_);
  const ListEntry entry(at_);
  const QualifiedName& q = s.attributeNames[entry.name()];
  return XmlAttr{s.names.text(q.prefix), s.names.text(q.local), entry.value().text,
                 s.names.text(q.space)};
}

XmlAttrIterator& XmlAttrIterator::operator++() {
  // The next entry's position comes from reading this entry's value. After the last one the
  // position becomes null instead of pointing past the list.
  at_ = ListEntry(at_).value().next;
  if (--left_ == 0) at_ = nullptr;
  return *this;
}

XmlAttr XmlAttrList::operator[](std::size_t index) const {
  // Entries are reached only in order, so an index of 5 costs five steps; index must be below the
  // list's count.
  iterator it = begin();
  for (std::size_t i = 0; i < index; ++i) ++it;
  return *it;
}

}  // namespace svgfill::xmltree
