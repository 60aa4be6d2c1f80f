// How a document stores its nodes: one array of 32-byte records, links as indexes into it, owned
// by the document's storage (NodeArray); node handles (XmlNode) and the library's own walks read
// the records.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "svgfill/xmltree/node.h"

namespace svgfill::xmltree {

inline constexpr std::uint32_t kNoNode = 0xFFFFFFFF;

struct NodeRecord {
  std::uint32_t parent;
  std::uint32_t firstChild;
  std::uint32_t nextSibling;
  // The previous sibling; for the first child of a parent, the parent's last child, so that a
  // list's end is found without a walk.
  std::uint32_t prevSibling;
  // kind (bits 0-2), xml:space setting (bits 3-4), edited (bit 5), level (bits 8-31, held up to
  // 0xFFFFFF; deeper nodes count their ancestors).
  std::uint32_t info;
  // Elements: the qualified name's id; declarations: the target's id; other kinds: unused, or an
  // edit's slot when the text was changed.
  std::uint32_t name;
  // Elements and declarations: their attribute list, or null; other kinds: their stored text.
  const unsigned char* text;
};

inline constexpr std::uint32_t kKindMask = 0x7;
inline constexpr std::uint32_t kLevelShift = 8;
inline constexpr std::uint32_t kLevelLimit = 0xFFFFFF;

// The records of a document, grown by doubling as nodes are added.
class NodeArray {
 public:
  // The first records are the array's own: a small document's take no allocation.
  static constexpr std::uint32_t kInPlace = 64;

  NodeArray() = default;
  ~NodeArray() {
    if (records_ != inPlace_) std::free(records_);
  }
  NodeArray(const NodeArray&) = delete;
  NodeArray& operator=(const NodeArray&) = delete;

  [[nodiscard]] NodeRecord& operator[](std::uint32_t index) noexcept { return records_[index]; }
  [[nodiscard]] const NodeRecord& operator[](std::uint32_t index) const noexcept {
    return records_[index];
  }
  [[nodiscard]] NodeRecord* data() noexcept { return records_; }
  [[nodiscard]] const NodeRecord* data() const noexcept { return records_; }
  [[nodiscard]] std::uint32_t size() const noexcept { return size_; }

  // A new record, every link empty; the array may move. Throws std::bad_alloc when it cannot
  // grow (the reader's and the edits' callers turn that into an error).
  std::uint32_t add(std::uint32_t info) {
    if (size_ == capacity_) grow();
    const std::uint32_t index = size_++;
    records_[index] = NodeRecord{kNoNode, kNoNode, kNoNode, kNoNode, info, 0, nullptr};
    return index;
  }

 private:
  [[gnu::noinline]] void grow() {
    // Indexes are 32 bits and kNoNode is none of them.
    if (capacity_ >= kNoNode / 2) throw std::bad_alloc();
    const std::uint32_t capacity = capacity_ * 2;
    const std::size_t bytes = std::size_t{capacity} * sizeof(NodeRecord);
    void* grown;
    if (records_ == inPlace_) {
      grown = std::malloc(bytes);
      if (grown != nullptr) std::memcpy(grown, records_, std::size_t{size_} * sizeof(NodeRecord));
    } else {
      grown = std::realloc(records_, bytes);
    }
    if (grown == nullptr) throw std::bad_alloc();
    records_ = static_cast<NodeRecord*>(grown);
    capacity_ = capacity;
  }

  NodeRecord* records_ = inPlace_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInPlace;
  NodeRecord inPlace_[kInPlace];
};

// Links `node`, which has no parent yet, as the last child of `parent`: the one way a node is
// put into a list, for the builder and the edits alike.
inline void LinkLastChild(NodeArray& nodes, std::uint32_t parent, std::uint32_t node) noexcept {
  NodeRecord& n = nodes[node];
  NodeRecord& p = nodes[parent];
  n.parent = parent;
  n.nextSibling = kNoNode;
  if (p.firstChild == kNoNode) {
    p.firstChild = node;
    n.prevSibling = node;  // a list of one: its first is its last
    return;
  }
  NodeRecord& first = nodes[p.firstChild];
  const std::uint32_t last = first.prevSibling;
  nodes[last].nextSibling = node;
  n.prevSibling = last;
  first.prevSibling = node;
}

// The kind of a record.
[[nodiscard]] inline NodeKind KindOf(const NodeRecord& r) noexcept {
  return static_cast<NodeKind>(r.info & kKindMask);
}

}  // namespace svgfill::xmltree
