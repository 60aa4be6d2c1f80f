// Names that SVG drawings use again and again (the SVG elements and attributes, Inkscape's and
// Sodipodi's, the metadata's, the usual prefixes and their namespace names), in a table made
// when the program is compiled. Every document's name table holds them from the start with the
// ids below kKnownNames, so that the first use of one in a document costs a lookup, not a test,
// a copy, a split at its colon and the insertions of its parts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace svgfill::xmltree {

// What a name as written is made of as a qualified name, worked out once per name.
struct NameParts {
  std::uint32_t prefix = 0;  // the part before its one colon, or "" (id 0)
  std::uint32_t local = 0;   // the part after it, or the whole name
  bool manyColons = false;   // two or more colons: no qualified name
};

// What a name table keeps of each name besides its text.
struct NameFacts {
  NameParts parts;
  bool split = false;   // parts is set
  bool isName = false;  // it passes the XML name rule as an element's, attribute's or target's
};

inline constexpr std::uint32_t kKnownNames = 492;

// The known names' facts (all split; the namespace names and "" are no names), and where their
// texts lie in kKnownNameBytes.
struct KnownText {
  std::uint16_t at;
  std::uint8_t size;
};
extern const std::array<NameFacts, kKnownNames> kKnownNameFacts;
extern const std::array<KnownText, kKnownNames> kKnownNameTexts;
extern const char* const kKnownNameBytes;       // the names' bytes, one after another
extern const char* const kKnownAttributeForms;  // ` name="` for each, one after another
// Readable bytes after every known name's text and attribute form, for copies in whole blocks.
inline constexpr std::size_t kKnownNameSlack = 16;

// The id of `text`, or 0xFFFFFFFF when the table does not hold it. Its cost does not depend on
// the text beyond its first and last 16 bytes, bar one comparison.
[[nodiscard]] std::uint32_t FindKnownName(std::string_view text) noexcept;

[[nodiscard]] inline std::string_view KnownNameText(std::uint32_t id) noexcept {
  const KnownText& k = kKnownNameTexts[id];
  return {kKnownNameBytes + k.at, k.size};
}
// The known name as an attribute is written: a space, the name, `="`.
[[nodiscard]] inline std::string_view KnownAttributeForm(std::uint32_t id) noexcept {
  const KnownText& k = kKnownNameTexts[id];
  return {kKnownAttributeForms + k.at + 3 * std::size_t{id}, std::size_t{k.size} + 3};
}

}  // namespace svgfill::xmltree
