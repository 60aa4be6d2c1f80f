// The in-memory document tree. A Document owns every node and every text of its tree; an XmlNode
// is a small handle to one node (a document and an index), cheap to copy, valid as long as its
// document lives. Nodes are never removed. How the nodes are stored is the library's own.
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

  [[nodiscard]] explicit operator bool() const noexcept { return doc_ != nullptr; }
  friend bool operator==(const XmlNode& a, const XmlNode& b) = default;

  [[nodiscard]] NodeKind kind() const;
  // The node in whose child list this one stands; none for the document node and the nodes
  // placed beside it.
  [[nodiscard]] XmlNode parent() const;
  [[nodiscard]] XmlNode firstChild() const;
  [[nodiscard]] XmlNode lastChild() const;
  [[nodiscard]] XmlNode nextSibling() const;
  [[nodiscard]] XmlNode prevSibling() const;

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
  [[nodiscard]] Document& document() const noexcept { return *doc_; }
  // The node's number in its document: 0 for the document node, then in the order the nodes
  // were made; stable for the document's life.
  [[nodiscard]] std::uint32_t index() const noexcept { return index_; }

 private:
  friend class Document;
  XmlNode(Document* doc, std::uint32_t index) noexcept : doc_(doc), index_(index) {}

  Document* doc_ = nullptr;
  std::uint32_t index_ = 0;
};

}  // namespace svgfill::xmltree
