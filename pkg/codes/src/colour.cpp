// The colours of a code from a rect's style and fill, and from the page's colour. Everything
// here reads views of the attributes' texts and makes nothing.
#include "svgfill/codes/colour.h"
#include "text_scan.h"

namespace svgfill::codes {
namespace {

constexpr std::string_view kBlack = "#000000";
constexpr std::string_view kWhite = "#ffffff";

// White space (CSS's adds form feed to XML's) and whole comments off both ends.
std::string_view TrimCss(std::string_view text) {
  auto space = [](char c) { return IsXmlSpace(c) || c == '\f'; };
  for (;;) {
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (text.starts_with("/*")) {
      std::size_t end = text.find("*/", 2);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    } else if (text.size() >= 4 && text.ends_with("*/")) {
      std::size_t start = text.rfind("/*", text.size() - 3);
      if (start == std::string_view::npos) return text;
      text.remove_suffix(text.size() - start);
    } else {
      return text;
    }
  }
}

struct StyleFill {
  std::string_view value;
  bool found = false;
  bool important = false;
};

// Takes one declaration ("fill: red") into `fill` when it declares a fill that wins: a later one
// over an earlier, unless only the earlier is "!important".
void TakeDeclaration(std::string_view declaration, StyleFill& fill) {
  std::size_t colon = 0;
  while (colon < declaration.size() && declaration[colon] != ':') {
    if (declaration.substr(colon).starts_with("/*")) {
      std::size_t end = declaration.find("*/", colon + 2);
      colon = end == std::string_view::npos ? declaration.size() : end + 2;
    } else {
      ++colon;
    }
  }
  if (colon == declaration.size()) return;
  if (!EqualsIgnoringCase(TrimCss(declaration.substr(0, colon)), "fill")) return;
  std::string_view value = TrimCss(declaration.substr(colon + 1));
  bool important = false;
  if (std::size_t bang = value.rfind('!');
      bang != std::string_view::npos &&
      EqualsIgnoringCase(TrimCss(value.substr(bang + 1)), "important")) {
    important = true;
    value = TrimCss(value.substr(0, bang));
  }
  if (value.empty()) return;  // an invalid declaration, which CSS drops
  if (fill.found && fill.important && !important) return;
  fill = {value, true, important};
}

// The winning fill declaration of a style attribute. Declarations end at a ";" outside quotes,
// brackets and comments.
StyleFill FillOfStyle(std::string_view style) {
  StyleFill fill;
  std::size_t start = 0;
  char quote = 0;
  int depth = 0;
  for (std::size_t i = 0; i < style.size(); ++i) {
    char c = style[i];
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '/' && i + 1 < style.size() && style[i + 1] == '*') {
      std::size_t end = style.find("*/", i + 2);
      i = end == std::string_view::npos ? style.size() : end + 1;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (c == ';' && depth == 0) {
      TakeDeclaration(style.substr(start, i - start), fill);
      start = i + 1;
    }
  }
  if (start < style.size()) TakeDeclaration(style.substr(start), fill);
  return fill;
}

std::string_view Resolved(std::string_view value, std::string_view otherwise) {
  value = TrimCss(value);
  if (value.empty() || EqualsIgnoringCase(value, "none")) return otherwise;
  return value;
}

}  // namespace

std::string_view FillColour(std::optional<std::string_view> style,
                            std::optional<std::string_view> fill) {
  if (style) {
    StyleFill declared = FillOfStyle(*style);
    if (declared.found) return Resolved(declared.value, kBlack);
  }
  return fill ? Resolved(*fill, kBlack) : kBlack;
}

std::string_view PageColour(std::optional<std::string_view> pagecolor) {
  return pagecolor ? Resolved(*pagecolor, kWhite) : kWhite;
}

}  // namespace svgfill::codes
