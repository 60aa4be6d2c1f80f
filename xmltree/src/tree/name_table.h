// The names of one document, each kept once and known by a small id: element and attribute
// names as written, prefixes, local parts, namespace names, targets of processing instructions.
// And the qualified names the tree stores for elements and attributes: a prefix, a local part
// and a namespace, with the text the writer puts out for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tree/arena.h"
#include "tree/hash_index.h"
#include "tree/inline_vector.h"
#include "tree/known_names.h"

namespace svgfill::xmltree {

using NameId = std::uint32_t;
inline constexpr NameId kNoName = 0xFFFFFFFF;

// Ids that every table holds from the start: the known names (known_names.h), these first.
inline constexpr NameId kEmptyName = 0;     // ""
inline constexpr NameId kXmlPrefix = 1;     // "xml"
inline constexpr NameId kXmlnsName = 2;     // "xmlns"
inline constexpr NameId kXmlNamespace = 3;  // the namespace name bound to the prefix xml

// The names a small document adds, which the tables hold in themselves before they first grow;
// and the size that the tables kept by name id start with.
inline constexpr std::size_t kInitialNames = 128;

class NameTable {
 public:
  using Parts = NameParts;

  explicit NameTable(Arena& arena);

  // The id of `text`, added (and copied into the arena) when it is new.
  [[nodiscard]] NameId intern(std::string_view text);
  // The same for a text that lives as long as the table (a part of one of its names), which is
  // not copied again.
  [[nodiscard]] NameId internKept(std::string_view text);
  // The id of `text`, or kNoName when the table does not hold it.
  [[nodiscard]] NameId find(std::string_view text) const { return lookup(text).id; }
  // The same with the hash it was looked up by, with which addNew adds it when it is missing
  // (nothing may be added in between).
  struct Found {
    NameId id;
    std::uint64_t hash;
  };
  [[nodiscard]] Found lookup(std::string_view text) const;
  [[nodiscard]] NameId addNew(std::string_view text, std::uint64_t hash) {
    return add(arena_.copy(text), hash);
  }

  [[nodiscard]] std::string_view text(NameId id) const {
    return id < kKnownNames ? KnownNameText(id) : added(id).text;
  }
  // Whether the name passes the XML name test as the name of an element, attribute or target:
  // known from the start, or found by the test (markName). The table also holds texts that are
  // no names, such as namespace names.
  [[nodiscard]] bool isName(NameId id) const {
    return id < kKnownNames ? kKnownNameFacts[id].isName : added(id).facts.isName;
  }
  void markName(NameId id) {
    if (id >= kKnownNames) added(id).facts.isName = true;  // known names that are names say so
  }
  [[nodiscard]] std::size_t size() const noexcept { return kKnownNames + added_.size(); }

  // The parts of the qualified name `id`, which is a name (isName): split at its colon when it
  // holds exactly one with at least a byte before and after it.
  [[nodiscard]] Parts parts(NameId id) {
    if (id < kKnownNames) return kKnownNameFacts[id].parts;
    if (!added(id).facts.split) split(id);  // may add the parts, moving the entries
    return added(id).facts.parts;
  }
  // The same for a name whose colons the caller has counted: `colons` of them, the first at
  // `firstColon` when there is one.
  [[nodiscard]] Parts parts(NameId id, std::size_t colons, std::size_t firstColon) {
    if (id < kKnownNames) return kKnownNameFacts[id].parts;
    if (!added(id).facts.split) splitAt(id, colons, firstColon);
    return added(id).facts.parts;
  }

 private:
  template <bool Copy>
  NameId internAs(std::string_view text);
  [[nodiscard]] NameId add(std::string_view text, std::uint64_t hash);
  void split(NameId id);
  void splitAt(NameId id, std::size_t colons, std::size_t firstColon);

  // A name added by the document, after the known ones.
  struct Added {
    std::string_view text;
    NameFacts facts;
  };
  Added& added(NameId id) { return added_[id - kKnownNames]; }
  const Added& added(NameId id) const { return added_[id - kKnownNames]; }

  Arena& arena_;
  InlineVector<Added, kInitialNames> added_;
  HashIndex index_;  // of the added names
};

// A qualified name as the tree stores it, with the text the writer puts out for it.
// Readable bytes after the text of every qualified name, for copies in whole blocks.
inline constexpr std::size_t kWrittenSlack = 16;
static_assert(kKnownNameSlack >= kWrittenSlack);

struct QualifiedName {
  NameId prefix;  // elements: the prefix written; attributes: the recorded prefix (`space`)
  NameId local;
  NameId space;              // the resolved namespace
  std::string_view written;  // elements: "prefix:local"; attributes: ` prefix:local="`
};

class QualifiedNames {
 public:
  enum class Form : std::uint8_t { Element, Attribute };

  QualifiedNames(Arena& arena, const NameTable& names, Form form);

  // The id of the name made of the three parts, added when it is new. `writtenAs`: a name whose
  // text is the name as written ("prefix:local", or "local" with no prefix), when the caller
  // has one: a known one's written text is then the known table's, made at compile time.
  [[nodiscard]] std::uint32_t intern(NameId prefix, NameId local, NameId space,
                                     NameId writtenAs = kNoName);
  [[nodiscard]] const QualifiedName& operator[](std::uint32_t id) const { return entries_[id]; }
  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }

 private:
  [[nodiscard]] std::string_view knownWritten(NameId name) const;
  [[nodiscard]] std::string_view makeWritten(NameId prefix, NameId local);

  Arena& arena_;
  const NameTable& names_;
  Form form_;
  InlineVector<QualifiedName, kInitialNames> entries_;
  HashIndex index_;
};

}  // namespace svgfill::xmltree
