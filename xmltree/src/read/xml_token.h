// What the tokenizer hands to the tree builder. Names are ids of the document's name table;
// texts are already in its text store. Every view stays valid until the next token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tree/name_table.h"

namespace svgfill::xmltree {

enum class XmlTokenKind : std::uint8_t {
  StartTag,
  EndTag,
  CharacterData,
  CommentMarkup,
  ProcessingInstruction,
  DirectiveMarkup,
};

// One attribute of a start tag.
struct XmlTokenAttr {
  NameId name;    // as written
  NameId prefix;  // the prefix it was written with, or empty
  NameId local;
  NameId space;  // the resolved namespace
  // A namespace declaration's value (of an attribute written xmlns, xmlns:p or q:xmlns) as a
  // name; kNoName for every other attribute.
  NameId declared;
  std::uint32_t entryAt;  // where its entry begins in the attribute list being written
};

struct XmlToken {
  XmlTokenKind kind = XmlTokenKind::CharacterData;

  // StartTag, EndTag: the name as written and its parts; StartTag: its resolved namespace.
  NameId name = kEmptyName;
  NameId prefix = kEmptyName;
  NameId local = kEmptyName;
  NameId space = kEmptyName;
  // StartTag: its "<" was read as the end of the character data before it, so the bytes read
  // for this token begin after it.
  bool afterCharacterData = false;
  // StartTag: in source order. Their list is still open in the text store (its entries' name
  // ids not yet final, its count not yet written): the builder completes and closes it.
  std::span<const XmlTokenAttr> attributes;
  std::size_t listEnd = 0;  // where the open list ends
  // StartTag: some attribute is a namespace declaration (xmlns, xmlns:p, or one whose prefix is
  // bound to the namespace xmlns); some attribute has a prefix.
  bool declarations = false;
  bool prefixed = false;

  // CharacterData, CommentMarkup, DirectiveMarkup: the stored text.
  const unsigned char* text = nullptr;
  // CharacterData: the bytes read for it begin with "<![CDATA[" or "![CDATA[" in any case of
  // letters: a CDATA section, or text that starts like one.
  bool recordedAsCData = false;

  // ProcessingInstruction.
  std::string_view target;
  std::string_view content;
  // This XML declaration switched the reading to a decoder other than UTF-8, so the text after
  // it no longer is in the encoding it names.
  bool decodedAfter = false;
};

}  // namespace svgfill::xmltree
