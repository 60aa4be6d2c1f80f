#include "svgfill/xmltree/names.h"
#include "read/tree_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "text/text_check.h"

namespace svgfill::xmltree {


namespace {

// The bytes read for a token hold at most its first 4096; a start tag's prefix is seen in them
// only when "<", the prefix, ":" and the local name all fit.
constexpr std::size_t kRecordCapacity = 4096;

}  // namespace

TreeBuilder::TreeBuilder(Document& document)
    : storage_(StorageOf(document)),
      spaceName_(storage_.names.intern("space")),
      encodingName_(storage_.names.intern("encoding")) {}

void TreeBuilder::appendChild(std::uint32_t parent, std::uint32_t node) {
  LinkLastChild(storage_.nodes, parent, node);
}

// Appends `node` to the end of the list that `anchor` stands in. For a list with a parent its
// end is known to the parent's first child; the one list without a parent is the chain beside
// the document node, whose end the builder keeps, so that no list is ever walked.
void TreeBuilder::appendSibling(std::uint32_t anchor, std::uint32_t node) {
  NodeRecord* nodes = storage_.nodes.data();
  if (nodes[anchor].parent != kNoNode) {
    appendChild(nodes[anchor].parent, node);
    return;
  }
  nodes[node].parent = kNoNode;
  nodes[node].nextSibling = kNoNode;
  nodes[node].prevSibling = besideTail_;
  nodes[besideTail_].nextSibling = node;
  besideTail_ = node;
}

void TreeBuilder::place(std::uint32_t node) {
  if (level_ == prevLevel_) {
    appendSibling(prev_, node);
  } else if (level_ > prevLevel_) {
    appendChild(prev_, node);
  } else {
    for (std::int64_t d = prevLevel_ - level_; d > 1; --d) {
      prev_ = storage_.nodes[prev_].parent;
      --prevLevel_;
    }
    appendSibling(storage_.nodes[prev_].parent, node);
  }
}

// The start tag's attribute list is still being written in the text store, so the added
// declaration's one pseudo-attribute goes to the arena.
void TreeBuilder::addDeclarationBeforeFirstElement() {
  level_ = 1;
  const std::uint32_t node = makeNode(NodeKind::Declaration);
  DocumentStorage& s = storage_;
  const NameId version = s.names.intern("version");
  constexpr std::size_t kSize = ListWriter::OneSize(3);
  auto* list = static_cast<unsigned char*>(s.arena.allocate(kSize + TextStore::kSlack, 4));
  std::memset(list, 0, kSize + TextStore::kSlack);
  ListWriter::WriteOne(list, s.attributeNames.intern(kEmptyName, version, kEmptyName), "1.0");
  NodeRecord& r = storage_.nodes[node];
  r.name = s.names.intern("xml");
  r.text = list;
  appendChild(prev_, node);
  prev_ = node;
  prevLevel_ = 1;
}

void TreeBuilder::ResolvedById::grow(NameId id) {
  // Room at once for every known name: their ids are the ones any drawing uses, so a table of
  // fewer would soon grow again.
  constexpr std::size_t kFirstSize = std::bit_ceil(std::size_t{kKnownNames});
  const std::size_t size =
      std::min(std::max(std::bit_ceil(std::size_t{id} + 1), kFirstSize), kMaxResolved);
  auto entries = std::make_unique_for_overwrite<Resolved[]>(size);
  if (size_ != 0) std::memcpy(entries.get(), entries_.get(), size_ * sizeof(Resolved));
  std::fill(entries.get() + size_, entries.get() + size, Resolved{kNoName, kNoName, 0});
  entries_ = std::move(entries);
  size_ = size;
}

std::uint32_t TreeBuilder::newAttributeName(const XmlTokenAttr& a, NameId recorded) {
  Resolved& r = attributeNames_.at(a.name);
  // Written with its own prefix, or none: the name as written is the name's text.
  const NameId writtenAs = recorded == kEmptyName ? a.local
                           : recorded == a.prefix ? a.name
                                                  : kNoName;
  r = {recorded, a.space, storage_.attributeNames.intern(recorded, a.local, a.space, writtenAs)};
  return r.name;
}

std::uint32_t TreeBuilder::newElementName(const XmlToken& t, NameId prefix) {
  Resolved& r = elementNames_.at(t.name);
  // The element keeps no prefix or the one it was written with.
  const NameId writtenAs = prefix == kEmptyName ? t.local : t.name;
  r = {prefix, t.space, storage_.elementNames.intern(prefix, t.local, t.space, writtenAs)};
  return r.name;
}

bool TreeBuilder::add(const XmlToken& token, long long position) {
  switch (token.kind) {
    case XmlTokenKind::StartTag:
      return startTag(token, position);
    case XmlTokenKind::EndTag:
      --level_;
      return true;
    case XmlTokenKind::CharacterData:
      simpleNode(token.recordedAsCData ? NodeKind::CData : NodeKind::Text, token.text);
      return true;
    case XmlTokenKind::CommentMarkup:
      simpleNode(NodeKind::Comment, token.text);
      return true;
    case XmlTokenKind::ProcessingInstruction:
      processingInstruction(token);
      return true;
    case XmlTokenKind::DirectiveMarkup:
      simpleNode(NodeKind::Directive, token.text);
      return true;
  }
  return true;
}

bool TreeBuilder::startTag(const XmlToken& token, long long position) {
  if (level_ == 0) addDeclarationBeforeFirstElement();
  const std::int64_t level = level_;
  if (level > deepest_) deepest_ = level;

  // Declarations enter the prefix table in attribute order.
  if (token.declarations) {
    for (const XmlTokenAttr& a : token.attributes) {
      if (a.local == kXmlnsName) {
        prefixes_.recordDefault(a.declared, level);
      } else if (a.space == kXmlnsName) {
        prefixes_.recordPrefix(a.declared, a.local, level);
      }
    }
  }

  const NameId space = token.space;
  const PrefixTable::Entry* entry = space == kEmptyName ? nullptr : prefixes_.find(space);
  if (space != kEmptyName && entry == nullptr) {
    std::string message(kReaderName);
    message += ": invalid XML document, namespace ";
    message += storage_.names.text(space);
    message += " is missing";
    error_ = Error(ErrorKind::InvalidDocument, std::move(message), 0, position);
    return false;
  }

  // Each attribute is written with the prefix the table records for its namespace, or with the
  // namespace itself where it has none; the first xml:space attribute decides the setting.
  TextStore& texts = storage_.texts;
  const unsigned char* list = nullptr;
  SpaceSetting setting = SpaceSetting::Inherit;
  bool spaceSeen = false;
  if (!token.attributes.empty()) {
    unsigned char* region = texts.begin();
    // Attributes in no namespace, most of them, all come out with the same prefix.
    const PrefixTable::Entry* none = prefixes_.find(kEmptyName);
    const NameId nonePrefix = none != nullptr ? none->prefix : kEmptyName;
    for (const XmlTokenAttr& a : token.attributes) {
      NameId prefix = nonePrefix;
      if (a.space != kEmptyName) {
        const PrefixTable::Entry* recorded = prefixes_.find(a.space);
        prefix = recorded != nullptr ? recorded->prefix : a.space;
      }
      ListWriter::Rename(region, a.entryAt, attributeName(a, prefix));
      // The rule of ListView::spaceSetting, in the one pass over the attributes.
      if (!spaceSeen && prefix == kXmlPrefix && a.local == spaceName_) {
        spaceSeen = true;
        setting = ListView::SpaceSettingOf(ListWriter::ValueAt(region, a.entryAt));
      }
    }
    texts.close(token.listEnd);
    list = region;
  }

  // The element keeps the recorded prefix only when it was written with it.
  NameId prefix = kEmptyName;
  if (entry != nullptr && entry->prefix != kEmptyName && token.prefix == entry->prefix) {
    const std::size_t recorded = (token.afterCharacterData ? 1 : 2) +
                                 storage_.names.text(entry->prefix).size() +
                                 storage_.names.text(token.local).size();
    if (recorded <= kRecordCapacity) prefix = entry->prefix;
  }

  const std::uint32_t element = makeNode(NodeKind::Element);
  NodeRecord& r = storage_.nodes[element];
  r.name = elementName(token, prefix);
  r.text = list;
  SetSpace(r, setting);
  place(element);
  if (storage_.nodes[element].parent == 0) hasElement_ = true;

  prev_ = element;
  prevLevel_ = level;
  level_ = level + 1;
  return true;
}

void TreeBuilder::simpleNode(NodeKind kind, const unsigned char* text) {
  const std::uint32_t node = makeNode(kind);
  storage_.nodes[node].text = text;
  place(node);
}

// A processing instruction becomes a declaration whose pseudo-attributes come from its
// content split at spaces: each piece that holds name=value, quotes stripped from the value.
void TreeBuilder::processingInstruction(const XmlToken& token) {
  if (level_ == 0) level_ = 1;
  DocumentStorage& s = storage_;

  struct Piece {
    std::string_view space, local, value;
  };
  auto parse = [](std::string_view piece, Piece& out) {
    piece = TrimWhiteSpace(piece);
    std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    std::string_view name = piece.substr(0, eq);
    std::string_view value = piece.substr(eq + 1);
    std::size_t first = value.find_first_not_of("\"'");
    value = first == std::string_view::npos ? std::string_view{} : value.substr(first);
    std::size_t last = value.find_last_not_of("\"'");
    value = last == std::string_view::npos ? std::string_view{} : value.substr(0, last + 1);
    std::size_t colon = name.find(':');
    if (colon != std::string_view::npos && colon != 0) {
      out = {name.substr(0, colon), name.substr(colon + 1), value};
    } else {
      out = {{}, name, value};
    }
    return true;
  };

  // The list: [u32 count] then [u32 name][stored value] per pseudo-attribute.
  TextStore& texts = s.texts;
  texts.open(64);
  std::size_t at = ListWriter::Begin();
  std::uint32_t count = 0;
  std::string_view content = token.content;
  for (;;) {
    const std::size_t space = content.find(' ');
    Piece p;
    if (parse(content.substr(0, space), p)) {
      const NameId local = s.names.intern(p.local);
      const NameId prefix = s.names.intern(p.space);
      // The text is written as UTF-8, so a declaration that switched to another decoder must
      // not go on naming the encoding it was read in.
      if (token.decodedAfter && prefix == kEmptyName && local == encodingName_) p.value = "UTF-8";
      texts.reserve(at, 8 + p.value.size() + 8);
      ListWriter::PutName(texts.begin(), at, s.attributeNames.intern(prefix, local, kEmptyName));
      if (!p.value.empty()) std::memcpy(texts.begin() + at + 4, p.value.data(), p.value.size());
      at = texts.finishText(at, at + 4 + p.value.size());
      ++count;
    }
    if (space == std::string_view::npos) break;
    content.remove_prefix(space + 1);
  }
  const unsigned char* list = nullptr;
  if (count != 0) {
    ListWriter::SetCount(texts.begin(), count);
    list = texts.begin();
    texts.close(at);
  } else {
    texts.close(0);
  }

  const std::uint32_t node = makeNode(NodeKind::Declaration);
  NodeRecord& r = storage_.nodes[node];
  r.name = token.name;
  r.text = list;
  place(node);
  prev_ = node;
  prevLevel_ = level_;
}

bool TreeBuilder::finish(long long position) {
  storage_.deepestLevel = deepest_;
  if (hasElement_) return true;
  error_ = Error(ErrorKind::InvalidDocument, std::string(kReaderName) + ": invalid XML document", 0,
                 position);
  return false;
}

}  // namespace svgfill::xmltree
