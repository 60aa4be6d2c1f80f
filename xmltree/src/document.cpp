// The document: its storage, the node handles' view of it, and changes to the tree.
#include "svgfill/xmltree/document.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "document_storage.h"

namespace svgfill::xmltree {

using detail::kNoNode;
using detail::NodeRecord;

// Keeps the tree as one growable array of records linked by 32-bit index, with names interned in
// tables and changed text or attribute lists held in `edits`. Handles carry a tree and an index
// and look the record up on each access, so they survive a move of the array, while a NodeRecord
// reference does not. What a record's `name` and `text` mean depends on its kind and on
// kEditedBit, so readers test the kind before following either.
DocumentStorage::DocumentStorage(Document& owner)
    : document(owner),
      names(arena),
      elementNames(arena, names, QualifiedNames::Form::Element),
      attributeNames(arena, names, QualifiedNames::Form::Attribute) {}

// The array came from realloc, so it goes back through free; no record destructor runs.
DocumentStorage::~DocumentStorage() { std::free(document.nodes); }

std::uint32_t DocumentStorage::addNode(NodeKind kind, std::int64_t level) {
  Document& d = document;
  if (d.nodeCount == nodeCapacity) {
    // Indexes are 32 bits and kNoNode is none of them.
    if (nodeCapacity >= kNoNode / 2) throw std::bad_alloc();
    // Capacities run 64, 128, 256 and so on; the check above also stops the doubling from
    // overflowing 32 bits.
    const std::uint32_t capacity = nodeCapacity == 0 ? 64 : nodeCapacity * 2;
    void* grown = std::realloc(d.nodes, std::size_t{capacity} * sizeof(NodeRecord));
    // On failure realloc leaves the old block alone, and d.nodes still points to it, so the tree
    // stays usable after the throw.
    if (grown == nullptr) throw std::bad_alloc();
    d.nodes = static_cast<NodeRecord*>(grown);
    nodeCapacity = capacity;
  }
  const std::uint32_t index = d.nodeCount++;
  d.nodes[index] = NodeRecord{kNoNode, kNoNode, kNoNode, kNoNode, NodeInfo(kind, level), 0, nullptr};
  return index;
}

namespace {

// [u32 length][bytes], or the long form, into `out` with room for a scan's slack after it.
void FormStoredText(std::string& out, std::string_view text) {
  // `text` must not view `out`, which is cleared before the copy. "abc" becomes the length 3 in
  // four bytes and then three bytes, seven in all.
  out.clear();
  out.reserve(text.size() + 12 + TextStore::kSlack);
  unsigned char head[12];
  std::size_t headSize = 4;
  // 0xFFFFFFFF as a length marks the long form, so a text of exactly that size must take the long
  // form too, with its real size in the next eight bytes.
  if (text.size() < 0xFFFFFFFF) {
    WriteU32(head, static_cast<std::uint32_t>(text.size()));
  } else {
    WriteU32(head, 0xFFFFFFFF);
    const std::uint64_t size = text.size();
    std::memcpy(head + 4, &size, 8);
    headSize = 12;
  }
  out.append(reinterpret_cast<const char*>(head), headSize);
  out.append(text);
}

}  // namespace

// Stores `text` in an edit slot and returns its formed bytes. Without a slot, a new one is added
// and its index handed back through `slot`; otherwise the old contents are released on return,
// which ends the life of views into them.
const unsigned char* DocumentStorage::editText(std::uint32_t& slot, bool hasSlot,
                                               std::string_view text) {
  if (!hasSlot) {
    slot = static_cast<std::uint32_t>(edits.size());
    edits.emplace_back();
  }
  // The text may be a view into the edit it replaces.
  std::string formed;
  FormStoredText(formed, text);
  edits[slot].swap(formed);
  if (edits[slot].capacity() < edits[slot].size() + TextStore::kSlack) {
    edits[slot].reserve(edits[slot].size() + TextStore::kSlack);
  }
  // Taken last, since the reserve above may move the bytes.
  return reinterpret_cast<const unsigned char*>(edits[slot].data());
}

// Gives each element one slot, however often its list changes. The swap leaves the previous list
// in the caller's string, so its bytes last until that string goes.
const unsigned char* DocumentStorage::editList(std::uint32_t element, std::string&& list) {
  auto [it, added] = listEdits.try_emplace(element, static_cast<std::uint32_t>(edits.size()));
  if (added) edits.emplace_back();
  std::string& slot = edits[it->second];
  slot.swap(list);
  slot.reserve(slot.size() + TextStore::kSlack);
  return reinterpret_cast<const unsigned char*>(slot.data());
}

// Walks a list laid out as a count, then for each attribute a four-byte name index and a stored
// text. The first xml:space decides, and a value other than the two known ones counts as Inherit.
SpaceSetting DocumentStorage::spaceSetting(const unsigned char* list) const {
  if (list == nullptr) return SpaceSetting::Inherit;
  const std::uint32_t count = ReadU32(list);
  const unsigned char* at = list + 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    const QualifiedName& q = attributeNames[ReadU32(at)];
    const StoredText value = ReadStoredText(at + 4);
    if (q.prefix == kXmlPrefix && names.text(q.local) == "space") {
      if (value.text == "preserve") return SpaceSetting::Preserve;
      if (value.text == "default") return SpaceSetting::Default;
      return SpaceSetting::Inherit;
    }
    at = value.next;
  }
  return SpaceSetting::Inherit;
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
      // A copy, because the intern below may add to the table it comes from. Only the local name
      // changes; prefix and namespace stay.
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
      // `name` is a slot number only once kEditedBit is set; before that it must not be used to
      // index `edits`.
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

// Builds a whole new list instead of patching the old one, as a value of another length would
// shift everything after it. Setting b to 3 in a=1 b=2 gives a=1 b=3; setting c appends it and
// makes the count 3.
void Document::setAttribute(XmlNode element, const XmlAttr& attr) {
  DocumentStorage& s = *storage_;
  NodeRecord& r = nodes[element.index_];
  const NameId space = s.names.intern(attr.space);
  const NameId local = s.names.intern(attr.local);
  // Four bytes held for the count, which is known only at the end.
  std::string list(4, '\0');
  std::uint32_t count = 0;
  bool replaced = false;
  auto add = [&](std::uint32_t name, std::string_view value) {
    unsigned char id[4];
    WriteU32(id, name);
    list.append(reinterpret_cast<const char*>(id), 4);
    std::string text;
    FormStoredText(text, value);
    list.append(text);
    ++count;
  };
  if (r.text != nullptr) {
    const std::uint32_t n = ReadU32(r.text);
    const unsigned char* at = r.text + 4;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t name = ReadU32(at);
      const StoredText value = ReadStoredText(at + 4);
      const QualifiedName& q = s.attributeNames[name];
      // Matches on prefix and local name, and only the first match is replaced. It keeps its name
      // index, so attr.namespaceUri matters only for an attribute that is added.
      if (!replaced && q.prefix == space && q.local == local) {
        add(name, attr.value);
        replaced = true;
      } else {
        add(name, value.text);
      }
      at = value.next;
    }
  }
  if (!replaced) {
    add(s.attributeNames.intern(space, local, s.names.intern(attr.namespaceUri)), attr.value);
  }
  WriteU32(reinterpret_cast<unsigned char*>(list.data()), count);
  const unsigned char* stored = s.editList(element.index_, std::move(list));
  NodeRecord& again = nodes[element.index_];
  again.text = stored;
  // The change may have touched xml:space, so the setting kept in the record is worked out again
  // from the new list.
  SetSpace(again, s.spaceSetting(stored));
}

XmlNode Document::appendChild(XmlNode parent, NodeKind kind, std::string_view data) {
  DocumentStorage& s = *storage_;
  const std::uint32_t p = parent.index_;
  // May move the array, so the parent is kept as an index and references are taken only
  // afterwards.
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
    // The first child's prevSibling points to the last child, which makes appending constant-time;
    // nextSibling of the last child stays kNoNode. With children 5 and 8, adding 9 sets 8's next
    // to 9, 9's previous to 8 and 5's previous to 9.
    node.prevSibling = index;
  } else {
    NodeRecord& first = nodes[up.firstChild];
    nodes[first.prevSibling].nextSibling = index;
    node.prevSibling = first.prevSibling;
    first.prevSibling = index;
  }
  return XmlNode(this, index);
}

Document& XmlNode::document() const { return static_cast<Document&>(*tree_); }

// An element's name goes through the qualified-name table, while a declaration's is a name id
// itself. For stored text the view lasts until the node's next setData.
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
  // For other kinds `text` is no attribute list, and its first bytes would be misread as a count.
  if (kind != NodeKind::Element && kind != NodeKind::Declaration) return {};
  return XmlAttrList(&document(), r.text);
}

std::int64_t XmlNode::level() const {
  const NodeRecord& r = record();
  const std::uint32_t held = r.info >> detail::kLevelShift;
  if (held < detail::kLevelLimit) return held;
  // Deeper than the record holds: one more than the parent, up to a node that holds its level.
  std::int64_t above = 0;
  // Starts at the node itself. If kLevelLimit were 100, a node at level 101 would climb two
  // parents to one holding 99 and return 99 + 2.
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
    : doc_(doc), list_(list), count_(list == nullptr ? 0 : ReadU32(list)) {}

XmlAttrList::iterator XmlAttrList::begin() const {
  if (count_ == 0) return {};
  return iterator(doc_, list_ + 4, count_);
}

XmlAttr XmlAttrList::iterator::operator*() const {
  const DocumentStorage& s = doc_->storage();
  const QualifiedName& q = s.attributeNames[ReadU32(at_)];
  return XmlAttr{s.names.text(q.prefix), s.names.text(q.local), ReadStoredText(at_ + 4).text,
                 s.names.text(q.space)};
}

XmlAttrList::iterator& XmlAttrList::iterator::operator++() {
  // Entries vary in size, so the next is found only by reading this value's length: "abc" takes 4
  // + 4 + 3 bytes.
  at_ = ReadStoredText(at_ + 4).next;
  if (--left_ == 0) at_ = nullptr;
  return *this;
}

// Walks from the start, so the cost grows with `index`, which must be below the count.
XmlAttr XmlAttrList::operator[](std::size_t index) const {
  iterator it = begin();
  for (std::size_t i = 0; i < index; ++i) ++it;
  return *it;
}

}  // namespace svgfill::xmltree
