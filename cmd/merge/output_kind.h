// What kind of file a merge writes: the SVG document itself, or its page drawn as a PDF or a
// PNG image. The kind follows the output's extension, or --format.
#pragma once

#include <optional>
#include <string_view>

namespace svgfill::merge {

enum class OutputKind : unsigned char { Svg, Pdf, Png };

// ".svg", ".pdf" or ".png" at the end of the last name of `path`, in any case; nothing for
// any other ending.
[[nodiscard]] std::optional<OutputKind> KindOfExtension(std::string_view path);

// Whether the last name of `path` has an extension at all (a "." after its first byte).
[[nodiscard]] bool HasExtension(std::string_view path);

// "svg", "pdf" or "png", as --format takes it; nothing for any other word.
[[nodiscard]] std::optional<OutputKind> KindOfName(std::string_view name);

[[nodiscard]] std::string_view NameOf(OutputKind kind);

// Whether the kind is drawn by the render library.
[[nodiscard]] inline bool IsDrawn(OutputKind kind) {
  return kind != OutputKind::Svg;
}

}  // namespace svgfill::merge
