/*
 * Matches an extension or a format word to a kind of output, without regard to ASCII case. Both
 * lookups end in KindOfName, which compares against the words of NameOf, so the spelling of each
 * kind is kept in one place.
 */
#include "output_kind.h"

namespace svgfill::merge {

namespace {

std::string_view LastName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The second argument must already be lower case, since only the first is folded.
bool EqualsLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<OutputKind> KindOfExtension(std::string_view path) {
  const std::string_view name = LastName(path);
  const std::size_t dot = name.rfind('.');
  // A dot at the start marks a hidden file, not an extension: ".svg" gives nothing, "a.b.SVG"
  // gives Svg.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return KindOfName(name.substr(dot + 1));
}

bool HasExtension(std::string_view path) {
  const std::string_view name = LastName(path);
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0;
}

std::optional<OutputKind> KindOfName(std::string_view name) {
  // A new kind has to be added to this list and to NameOf, or its word is not recognized.
  for (OutputKind kind : {OutputKind::Svg, OutputKind::Pdf, OutputKind::Png}) {
    if (EqualsLower(name, NameOf(kind))) return kind;
  }
  return std::nullopt;
}

std::string_view NameOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::Pdf:
      return "pdf";
    case OutputKind::Png:
      return "png";
    case OutputKind::Svg:
      break;
  }
  return "svg";
}

}  // namespace svgfill::merge
