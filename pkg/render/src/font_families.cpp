/*
 * Collects the font names a document asks for. DocumentFontFamilies visits each element and takes
 * values from font-family attributes directly and from style attributes through
 * FontFamilyDeclarations. FirstFamily cuts each value down to one name or to nothing, and a set of
 * lowered names drops repeats. The declarations are views into the style text, so they are used
 * while the document is alive.
 */
#include "font_families.h"

#include <array>
#include <cstdint>
#include <unordered_set>

namespace svgfill::render {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  for (char c : text) lower += AsciiLower(c);
  return lower;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Families that name no font but a kind of font, and the keywords any property takes.
constexpr std::array<std::string_view, 18> kNotFamilies{
    "serif",    "sans-serif",    "monospace",    "cursive",    "fantasy", "system-ui",
    "ui-serif", "ui-sans-serif", "ui-monospace", "ui-rounded", "emoji",   "math",
    "fangsong", "inherit",       "initial",      "unset",      "revert",  "revert-layer"};

// The end of the text that starts at `begin` with a quote: the index after the closing quote.
std::size_t QuotedEnd(std::string_view text, std::size_t begin) {
  // The character at the start must be the quote itself. A backslash skips the character after it,
  // so in "a\"b" the inner quote does not end the text and the result is 6. Such a skip can step
  // past the end, hence the clamp for text that is never closed.
  const char quote = text[begin];
  std::size_t i = begin + 1;
  while (i < text.size() && text[i] != quote) i += text[i] == '\\' ? 2 : 1;
  return i < text.size() ? i + 1 : text.size();
}

}  // namespace

std::string FirstFamily(std::string_view value) {
  value = Trimmed(value);
  // The marker is 10 characters long and is not part of the name.
  if (value.ends_with("!important")) value = Trimmed(value.substr(0, value.size() - 10));
  if (value.empty()) return {};
  std::string family;
  if (value[0] == '"' || value[0] == '\'') {
    const std::size_t end = QuotedEnd(value, 0);
    // Leaves out the closing quote if there is one: for "Arial" in quotes the end is 7 and the
    // loop copies indexes 1 to 5.
    const std::size_t close = end - (end > 1 && value[end - 1] == value[0] ? 1 : 0);
    for (std::size_t i = 1; i < close; ++i) {
      if (value[i] == '\\' && i + 1 < close) ++i;
      family += value[i];
    }
    // Returns before the generic names are compared, because a quoted "serif" names a real font in
    // CSS.
    return family;
  }
  const std::string_view first = Trimmed(value.substr(0, value.find(',')));
  bool space = false;
  for (char c : first) {
    if (IsSpace(c)) {
      space = true;
      continue;
    }
    // The space is added only when another character follows, so a run of spaces becomes one.
    if (space && !family.empty()) family += ' ';
    space = false;
    family += c;
  }
  // The lowered copy serves the comparison only; the name is returned in the case it was written.
  const std::string lower = Lower(family);
  for (std::string_view generic : kNotFamilies) {
    if (lower == generic) return {};
  }
  return family;
}

std::vector<std::string_view> FontFamilyDeclarations(std::string_view style) {
  std::vector<std::string_view> values;
  std::size_t i = 0;
  while (i < style.size()) {
    // One declaration: up to a semicolon outside quotes.
    std::size_t end = i;
    // Jumping over quoted text keeps a name such as "A;B" in one declaration.
    while (end < style.size() && style[end] != ';') {
      end = style[end] == '"' || style[end] == '\'' ? QuotedEnd(style, end) : end + 1;
    }
    const std::string_view declaration = style.substr(i, end - i);
    const std::size_t colon = declaration.find(':');
    // Property names ignore case in CSS, so Font-Family matches too.
    if (colon != std::string_view::npos &&
        Lower(Trimmed(declaration.substr(0, colon))) == "font-family") {
      values.push_back(declaration.substr(colon + 1));
    }
    i = end + 1;
  }
  return values;
}

std::vector<std::string> DocumentFontFamilies(xmltree::Document& document) {
  std::vector<std::string> families;
  std::unordered_set<std::string> seen;  // lower case
  auto add = [&](std::string_view value) {
    std::string family = FirstFamily(value);
    if (family.empty()) return;
    // The insertion succeeds only for a name not seen before: Arial followed by ARIAL keeps Arial
    // alone.
    if (seen.insert(Lower(family)).second) families.push_back(std::move(family));
  };
  for (std::uint32_t i = 0; i < document.nodeCount(); ++i) {
    const xmltree::XmlNode node = document.nodeAt(i);
    if (node.kind() != xmltree::NodeKind::Element) continue;
    for (const xmltree::XmlAttr attr : node.attrs()) {
      if (!attr.namespaceUri.empty()) continue;
      if (attr.local == "font-family") add(attr.value);
      if (attr.local == "style") {
        for (std::string_view value : FontFamilyDeclarations(attr.value)) add(value);
      }
    }
  }
  return families;
}

}  // namespace svgfill::render
