// Where a document keeps what its nodes refer to, and for how long:
//
//   nodes       NodeArray: one array of 32-byte records (node_record.h), grown as the reader and
//               the edits add nodes and freed with the document. Links are indexes into it.
//   names       NameTable: every name, prefix, local part, namespace name and target, once each:
//               the known names (known_names.h) in the program's constant data, the document's
//               own copied into the arena. Ids are stable for the document's life.
//   qualified   QualifiedNames for elements and for attributes: (prefix, local, namespace)
//               triples with the text the writer puts out, also in the arena.
//   texts       TextStore: character data, CDATA sections, comments, directives and attribute
//               lists, in reading order. Written once by the reader and never changed; a writer
//               that destroys the document as it goes may hand blocks back behind it.
//   edits       texts and attribute lists that a change put in place of the reader's: one string
//               per changed node, reused when the same node changes again, so that changing and
//               writing a tree any number of times needs no more memory than its largest change.
//
// Nothing of a reading outlives it but the Document; the tokenizer's and builder's own buffers
// (input, names that cross a block, a processing instruction's content) die with the reading.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tree/arena.h"
#include "tree/attr_list.h"
#include "tree/name_table.h"
#include "tree/node_record.h"
#include "tree/text_store.h"

namespace svgfill::xmltree {

// The xml:space setting of an element (attr_list.h) is bits 3-4 of its record's info.
inline constexpr std::uint32_t kSpaceShift = 3;
inline constexpr std::uint32_t kSpaceMask = 0x3u << kSpaceShift;
inline constexpr std::uint32_t kEditedBit = 1u << 5;

class Document;

struct DocumentStorage {
  explicit DocumentStorage(Document& owner);
  ~DocumentStorage();

  Document& document;  // whose storage it is, for the handles it gives out
  NodeArray nodes;
  Arena arena;
  TextStore texts;
  NameTable names;
  QualifiedNames elementNames;
  QualifiedNames attributeNames;
  // The level of the deepest element (the root element's is 1), which changes cannot deepen:
  // what the writer's stack of open elements needs at most.
  std::int64_t deepestLevel = 0;
  std::vector<std::string> edits;
  std::unordered_map<std::uint32_t, std::uint32_t> listEdits;  // element -> its list's edit
  std::string scratch;  // where a changed list is made before it takes an edit's place

  // A new node of `kind` at `level`, every link empty; the array may move.
  std::uint32_t addNode(NodeKind kind, std::int64_t level);

  // The text of a node of a text kind, or of an attribute list, put in an edit: the same one as
  // last time for the same node when there was one. Returns the stored text.
  const unsigned char* editText(std::uint32_t& slot, bool hasSlot, std::string_view text);
  // Puts `scratch` in the place of the element's list edit; scratch gets the old one's memory.
  const unsigned char* editList(std::uint32_t element);
  // Makes the element's new attribute list in `scratch` from its current one: each entry's value
  // by `valueOf(index, current)` (a view that stays valid until the list is replaced), then
  // `added` after them.
  template <class ValueOf>
  void remakeList(const unsigned char* list, ValueOf&& valueOf, std::span<const XmlAttr> added);

  // The xml:space setting that an attribute list makes: its first xml:space attribute decides.
  [[nodiscard]] SpaceSetting spaceSetting(const unsigned char* list) const;
};

template <class ValueOf>
inline void DocumentStorage::remakeList(const unsigned char* list, ValueOf&& valueOf,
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

// The info word of a new record.
[[nodiscard]] inline std::uint32_t NodeInfo(NodeKind kind, std::int64_t level) {
  const std::uint32_t held = level >= kLevelLimit ? kLevelLimit : static_cast<std::uint32_t>(level);
  return static_cast<std::uint32_t>(kind) | held << kLevelShift;
}

[[nodiscard]] inline SpaceSetting SpaceOf(const NodeRecord& r) {
  return static_cast<SpaceSetting>((r.info & kSpaceMask) >> kSpaceShift);
}

inline void SetSpace(NodeRecord& r, SpaceSetting s) {
  r.info = (r.info & ~kSpaceMask) | static_cast<std::uint32_t>(s) << kSpaceShift;
}

// The storage of a document, for the library's own readers and writers: the one way in past
// the public interface (document.cpp).
namespace detail {
struct DocumentAccess {
  [[nodiscard]] static DocumentStorage& Of(Document& document) noexcept;
  [[nodiscard]] static const DocumentStorage& Of(const Document& document) noexcept;
};
}  // namespace detail
[[nodiscard]] inline DocumentStorage& StorageOf(Document& document) noexcept {
  return detail::DocumentAccess::Of(document);
}
[[nodiscard]] inline const DocumentStorage& StorageOf(const Document& document) noexcept {
  return detail::DocumentAccess::Of(document);
}

}  // namespace svgfill::xmltree
