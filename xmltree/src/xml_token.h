// What the tokenizer hands to the tree builder. Every view stays valid until the next token.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace svgfill::xmltree {

enum class XmlTokenKind : std::uint8_t {
  StartTag,
  EndTag,
  CharacterData,
  CommentMarkup,
  ProcessingInstruction,
  DirectiveMarkup,
};

// A name with its resolved namespace (`space`) and its local part.
struct XmlName {
  std::string_view space;
  std::string_view local;
};

struct XmlTokenAttr {
  XmlName name;
  std::string_view value;
};

struct XmlToken {
  XmlTokenKind kind = XmlTokenKind::CharacterData;
  XmlName name;                              // StartTag, EndTag
  std::span<const XmlTokenAttr> attributes;  // StartTag, in source order
  std::string_view text;                     // CharacterData, CommentMarkup, DirectiveMarkup
  std::string_view target;                   // ProcessingInstruction
  std::string_view content;                  // ProcessingInstruction
  // ProcessingInstruction: this declaration switched the reading to a decoder other than
  // UTF-8, so the text after it no longer is in the encoding it names.
  bool decodedAfter = false;
};

// The XML namespace name, bound to the prefix xml without any declaration.
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

}  // namespace svgfill::xmltree
