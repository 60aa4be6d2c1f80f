/*
 * Splits a style attribute into declarations kept as offsets, and writes the style again with new
 * values spliced in at those offsets. A StyleEdit reads its own copy of the style once, when it is
 * built; compose then copies the text between the replaced values byte for byte and appends
 * properties the style lacks. The other functions test a property name or a value, or turn a
 * visibility word into a display keyword, which compose uses for setters marked as a visibility.
 */
#include "style_declarations.h"

namespace svgfill::filler {

namespace {

constexpr std::string_view kCssSpace = " \t\n\r\f";

bool IsCssSpace(char c) {
  return kCssSpace.find(c) != std::string_view::npos;
}

// Only A to Z change, whatever the locale, so bytes of a UTF-8 sequence pass through as they are.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// The value `setter` writes, or empty when it leaves the template's.
std::string_view SetValue(const StyleEdit::Setter& setter, std::string_view value) {
  if (!setter.visibility) return value;
  std::string_view display;
  // A word that is no visibility gives empty, which compose treats as a value not set.
  return DisplayForVisibility(value, display) ? display : std::string_view();
}

}  // namespace

std::vector<Declaration> ReadDeclarations(std::string_view style) {
  std::vector<Declaration> out;
  // Records the declaration in [start, end), trimmed on both sides: " fill : #000 " gives the name
  // at [1, 5) and the value at [8, 12).
  auto finish = [&](std::size_t start, std::size_t end) {
    // The first colon, counted from `start`, ends the name; later ones, as in a URL, belong to the
    // value.
    const std::size_t colon = style.substr(start, end - start).find(':');
    if (colon == std::string_view::npos) return;
    Declaration d;
    d.nameBegin = start;
    while (d.nameBegin < start + colon && IsCssSpace(style[d.nameBegin])) ++d.nameBegin;
    d.nameEnd = start + colon;
    while (d.nameEnd > d.nameBegin && IsCssSpace(style[d.nameEnd - 1])) --d.nameEnd;
    d.valueBegin = start + colon + 1;
    d.valueEnd = end;
    while (d.valueBegin < d.valueEnd && IsCssSpace(style[d.valueBegin])) ++d.valueBegin;
    while (d.valueEnd > d.valueBegin && IsCssSpace(style[d.valueEnd - 1])) --d.valueEnd;
    // An empty value is kept, since a setter can still fill it; an empty name is not.
    if (d.nameEnd > d.nameBegin) out.push_back(d);
  };
  std::size_t start = 0;
  char quote = 0;
  std::size_t depth = 0;
  for (std::size_t i = 0; i < style.size(); ++i) {
    const char c = style[i];
    if (quote != 0) {
      if (c == '\\') {
        // The escaped character is skipped, so that \" does not close the quote.
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A stray ")" must not take the unsigned depth below zero, or no later ";" would end a
      // declaration.
      if (depth > 0) --depth;
    } else if (c == ';' && depth == 0) {
      finish(start, i);
      start = i + 1;
    }
  }
  // The last declaration needs no ";". After a final one, `start` equals the size and the empty
  // rest has no colon, so nothing is added.
  if (start <= style.size()) finish(start, style.size());
  return out;
}

bool SamePropertyName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsPropertyName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Stricter than ReadDeclarations: parentheses do not shelter a ";", so url(a;b) is refused while
// url("a;b") passes.
std::string_view DeclarationValueProblem(std::string_view value) {
  char quote = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\n' || c == '\r' || c == '\f') return "a line break";
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    switch (c) {
      case '"':
      case '\'':
        quote = c;
        break;
      case ';':
        return "a \";\", which would end the declaration";
      case '{':
      case '}':
        return "a brace, which would end the style";
      default:
        break;
    }
  }
  if (quote != 0) return "a quote that is not closed";
  return {};
}

// An empty value succeeds with an empty `display`; an unknown word fails and leaves `display` as
// it was.
bool DisplayForVisibility(std::string_view value, std::string_view& display) {
  auto is = [&](std::string_view word) { return SamePropertyName(value, word); };
  if (value.empty()) {
    display = {};
  } else if (is("yes") || is("true") || value == "1") {
    display = "inline";
  } else if (is("no") || is("false") || value == "0") {
    display = "none";
  } else {
    return false;
  }
  return true;
}

// The offsets are read from the member, not from the parameter, which has been moved from by then;
// original_ must therefore stay declared before declarations_.
StyleEdit::StyleEdit(std::string original, std::vector<Setter> setters)
    : original_(std::move(original)),
      declarations_(ReadDeclarations(original_)),
      setters_(std::move(setters)) {}

// `values` is indexed by each setter's action. With fill set to red, "fill:#000;stroke:none" is
// written as "fill:", "red" and then the rest from offset 9.
void StyleEdit::compose(std::span<const std::string_view> values, std::string& out) const {
  out.clear();
  std::string_view style = original_;
  // The value of `property` that the setters give, the last one not empty winning.
  auto valueOf = [&](std::string_view property, std::size_t& setter) -> std::string_view {
    std::string_view found;
    for (std::size_t i = 0; i < setters_.size(); ++i) {
      if (!SamePropertyName(setters_[i].property, property)) continue;
      std::string_view v = SetValue(setters_[i], values[setters_[i].action]);
      if (!v.empty()) {
        found = v;
        setter = i;
      }
    }
    return found;
  };
  // The first byte of the template's style not yet written. A declaration without a new value does
  // not move it, so its text goes out with the next copy.
  std::size_t copied = 0;
  for (const Declaration& d : declarations_) {
    std::size_t setter = 0;
    std::string_view v = valueOf(style.substr(d.nameBegin, d.nameEnd - d.nameBegin), setter);
    if (v.empty()) continue;
    out.append(style.substr(copied, d.valueBegin - copied));
    out.append(v);
    copied = d.valueEnd;
  }
  out.append(style.substr(copied));
  // Properties the template does not have, each once, in the order first set.
  for (std::size_t i = 0; i < setters_.size(); ++i) {
    const std::string& property = setters_[i].property;
    bool earlier = false;
    // valueOf has already weighed every setter of this property, so a second turn would append it
    // twice.
    for (std::size_t k = 0; k < i && !earlier; ++k) {
      earlier = SamePropertyName(setters_[k].property, property);
    }
    if (earlier) continue;
    bool inTemplate = false;
    for (const Declaration& d : declarations_) {
      if (SamePropertyName(style.substr(d.nameBegin, d.nameEnd - d.nameBegin), property)) {
        inTemplate = true;
        break;
      }
    }
    if (inTemplate) continue;
    std::size_t setter = 0;
    std::string_view v = valueOf(property, setter);
    if (v.empty()) continue;
    // Spaces at the end are only looked past, not removed: "a:b; " gets no second ";", and an
    // empty style gets none at all.
    std::size_t end = out.size();
    while (end > 0 && IsCssSpace(out[end - 1])) --end;
    if (end > 0 && out[end - 1] != ';') out += ';';
    out += property;
    out += ':';
    out.append(v);
  }
}

}  // namespace svgfill::filler
