// The in-memory document tree. A Document owns every node and every text of its tree; an XmlNode
// is a small handle to one node (a document and an index), cheap to copy, valid as long as its
// document lives. Nodes are never removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "svgfill/export.h"

namespace svgfill::xmltree {

enum class NodeKind : std::uint8_t {
  Document,     // the root of a tree; never written itself
  Declaration,  // a processing instruction (the XML declaration among them); data is the target
  Element,      // data is the local name, without prefix
  Text,         // data is the decoded character data
  CData,        // data is the content of a CDATA section
  Comment,      // data is the text between "<!--" and "-->"
  Directive,    // data is the text between "<!" and ">"
};

// One attribute of an element, or one pseudo-attribute of a declaration. The views stay valid
// until the attribute list is changed or the document is destroyed.
struct XmlAttr {
  std::string_view space;         // the recorded prefix of the name; empty when it has none
  std::string_view local;         // the local name
  std::string_view value;         // the decoded value
  std::string_view namespaceUri;  // the resolved namespace; empty for pseudo-attributes
};

class Document;
class XmlNode;

namespace detail {

inline constexpr std::uint32_t kNoNode = 0xFFFFFFFF;

// How a node is stored: 32 bytes, links as indexes into the document's array of nodes.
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

// The part of a Document that node handles read directly.
struct TreeCore {
  NodeRecord* nodes = nullptr;
  std::uint32_t nodeCount = 0;
};

}  // namespace detail

// A position in a node's attribute list (XmlAttrList::iterator).
class SVGFILL_API XmlAttrIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = XmlAttr;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = XmlAttr;

  XmlAttrIterator() = default;
  [[nodiscard]] XmlAttr operator*() const;
  XmlAttrIterator& operator++();
  XmlAttrIterator operator++(int) {
    XmlAttrIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const XmlAttrIterator& a, const XmlAttrIterator& b) {
    return a.left_ == b.left_;
  }

 private:
  friend class XmlAttrList;
  XmlAttrIterator(const Document* doc, const unsigned char* at, std::uint32_t left)
      : doc_(doc), at_(at), left_(left) {}
  const Document* doc_ = nullptr;
  const unsigned char* at_ = nullptr;
  std::uint32_t left_ = 0;
};

// The attributes of a node, in order, as XmlAttr values.
class SVGFILL_API XmlAttrList {
 public:
  using iterator = XmlAttrIterator;

  XmlAttrList() = default;
  [[nodiscard]] iterator begin() const;
  [[nodiscard]] iterator end() const { return {}; }
  [[nodiscard]] std::size_t size() const noexcept { return count_; }
  [[nodiscard]] bool empty() const noexcept { return count_ == 0; }
  // The attribute at `index` (below size()); reached by walking the list.
  [[nodiscard]] XmlAttr operator[](std::size_t index) const;

 private:
  friend class XmlNode;
  XmlAttrList(const Document* doc, const unsigned char* list);
  const Document* doc_ = nullptr;
  const unsigned char* list_ = nullptr;
  std::uint32_t count_ = 0;
};

// A node of a tree, or none (a default-made handle, and what a link without a node gives).
class SVGFILL_API XmlNode {
 public:
  XmlNode() = default;

  [[nodiscard]] explicit operator bool() const noexcept { return tree_ != nullptr; }
  friend bool operator==(const XmlNode& a, const XmlNode& b) = default;

  [[nodiscard]] NodeKind kind() const {
    return static_cast<NodeKind>(record().info & detail::kKindMask);
  }
  // The node in whose child list this one stands; none for the document node and the nodes
  // placed beside it.
  [[nodiscard]] XmlNode parent() const { return at(record().parent); }
  [[nodiscard]] XmlNode firstChild() const { return at(record().firstChild); }
  [[nodiscard]] XmlNode lastChild() const {
    const std::uint32_t first = record().firstChild;
    return first == detail::kNoNode ? XmlNode() : at(tree_->nodes[first].prevSibling);
  }
  [[nodiscard]] XmlNode nextSibling() const { return at(record().nextSibling); }
  [[nodiscard]] XmlNode prevSibling() const {
    const detail::NodeRecord& r = record();
    if (r.parent != detail::kNoNode && tree_->nodes[r.parent].firstChild == index_) return {};
    return at(r.prevSibling);
  }

  // By kind: see NodeKind.
  [[nodiscard]] std::string_view data() const;
  // Elements: the prefix written before the name, or empty; empty for the other kinds.
  [[nodiscard]] std::string_view prefix() const;
  // Elements: the resolved namespace of the name; empty for the other kinds.
  [[nodiscard]] std::string_view namespaceUri() const;
  // Elements: their attributes; declarations: their pseudo-attributes; empty otherwise.
  [[nodiscard]] XmlAttrList attrs() const;
  // The reader's nesting counter when the node was placed: 0 for the document node and the nodes
  // beside it, 1 for the nodes directly below the document node, and one more a level down.
  [[nodiscard]] std::int64_t level() const;

  // The document the node belongs to.
  [[nodiscard]] Document& document() const;
  // The node's number in its document: 0 for the document node, then in the order the nodes
  // were made; stable for the document's life.
  [[nodiscard]] std::uint32_t index() const noexcept { return index_; }

 private:
  friend class Document;
  XmlNode(detail::TreeCore* tree, std::uint32_t index) : tree_(tree), index_(index) {}
  [[nodiscard]] XmlNode at(std::uint32_t index) const {
    return index == detail::kNoNode ? XmlNode() : XmlNode(tree_, index);
  }
  [[nodiscard]] const detail::NodeRecord& record() const { return tree_->nodes[index_]; }

  detail::TreeCore* tree_ = nullptr;
  std::uint32_t index_ = 0;
};

}  // namespace svgfill::xmltree
