// Places one node per token: the nesting counter, the declaration added before the first
// element, the prefix table, and the kinds told apart by the bytes read for a token.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "tree/document_storage.h"
#include "tree/prefix_table.h"
#include "svgfill/error.h"
#include "read/xml_token.h"

namespace svgfill::xmltree {

// The word that leads the reader's own messages.
inline constexpr std::string_view kReaderName = "xmltree";

class TreeBuilder {
 public:
  explicit TreeBuilder(Document& document);

  // Adds the token to the tree; false with the error set (see takeError) when the document is
  // refused. `position` is where the reading stands, for that error.
  [[nodiscard]] bool add(const XmlToken& token, long long position);
  // After the last token: the document must hold an element under the document node.
  [[nodiscard]] bool finish(long long position);
  [[nodiscard]] Error takeError() noexcept { return std::move(error_); }

 private:
  bool startTag(const XmlToken& token, long long position);
  void processingInstruction(const XmlToken& token);
  void simpleNode(NodeKind kind, const unsigned char* text);

  std::uint32_t makeNode(NodeKind kind) { return storage_.addNode(kind, level_); }
  void place(std::uint32_t node);
  void appendChild(std::uint32_t parent, std::uint32_t node);
  void appendSibling(std::uint32_t anchor, std::uint32_t node);
  void addDeclarationBeforeFirstElement();

  // The qualified names that the names as written came out as last time; the same parts give
  // the same name, so most tags need no lookup.
  struct Resolved {
    NameId prefix;
    NameId space;
    std::uint32_t name;
  };
  // Resolved by name id, for the first kMaxResolved ids: those of any drawing's names, many
  // times over. A document made of ever new names looks the later ones up each time rather than
  // have the table grow with them. An entry not yet set has kNoName for prefix and space, which
  // matches no name.
  class ResolvedById {
   public:
    static constexpr std::size_t kMaxResolved = 4096;

    [[nodiscard]] const Resolved* find(NameId id) const {
      return id < size_ ? &entries_[id] : nullptr;
    }
    // The entry for `id`, which the caller fills; past the first kMaxResolved ids, one that
    // nothing reads.
    Resolved& at(NameId id) {
      if (id >= size_) [[unlikely]] {
        if (id >= kMaxResolved) return unkept_;
        grow(id);
      }
      return entries_[id];
    }

   private:
    void grow(NameId id);
    std::unique_ptr<Resolved[]> entries_;
    std::size_t size_ = 0;
    Resolved unkept_{};
  };
  std::uint32_t attributeName(const XmlTokenAttr& a, NameId recorded) {
    if (const Resolved* r = attributeNames_.find(a.name)) [[likely]] {
      if (r->prefix == recorded && r->space == a.space) return r->name;
    }
    return newAttributeName(a, recorded);
  }
  std::uint32_t elementName(const XmlToken& t, NameId prefix) {
    if (const Resolved* r = elementNames_.find(t.name)) [[likely]] {
      if (r->prefix == prefix && r->space == t.space) return r->name;
    }
    return newElementName(t, prefix);
  }
  std::uint32_t newAttributeName(const XmlTokenAttr& a, NameId recorded);
  std::uint32_t newElementName(const XmlToken& t, NameId prefix);

  DocumentStorage& storage_;
  PrefixTable prefixes_;
  std::uint32_t prev_ = 0;        // the anchor of the next placement; the document node at first
  std::int64_t prevLevel_ = 0;    // its level
  std::uint32_t besideTail_ = 0;  // the last node of the chain beside the document node
  std::int64_t level_ = 0;
  std::int64_t deepest_ = 0;  // the level of the deepest element so far
  bool hasElement_ = false;
  NameId spaceName_;             // "space", for xml:space
  NameId encodingName_;          // "encoding", for a declaration's pseudo-attribute
  ResolvedById attributeNames_;  // by name as written
  ResolvedById elementNames_;    // by name as written
  Error error_;
};

}  // namespace svgfill::xmltree
