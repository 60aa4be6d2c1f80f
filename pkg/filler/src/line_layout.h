// A text value with line breaks laid out as lines, as Inkscape lays out a text's lines: the first
// line goes where the template's first line is, and each further line is a copy of that line's
// element (its attributes, ids made unique) with x of the first line and y stepped by the font
// size times the line height, so that a renderer that knows nothing of Inkscape's roles draws
// the same lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/output_sink.h"

namespace svgfill::filler {

// The font size and line height that an element's text has, in user units.
struct FontContext {
  double fontSize = 16;      // CSS's medium
  double lineFactor = 1.25;  // Inkscape's line height where none is set
  double lineLength = -1;    // a line height given as a length or percentage, or -1
};

// The context of an element below one whose context is `inherited`: the font-size of its style
// (which wins) or of its font-size attribute, and the line-height of its style. A number, a
// percentage or a length (px, pt, pc, mm, cm, in, em, ex, rem) is read; anything else leaves
// the inherited value.
[[nodiscard]] FontContext ElementFont(const FontContext& inherited, std::string_view style,
                                      std::string_view fontSizeAttribute);

// The distance from one line's baseline to the next.
[[nodiscard]] double LineStep(const FontContext& font);

// The first number of an x or y attribute ("30", "30px", "30 40"); false for anything else.
[[nodiscard]] bool FirstCoordinate(std::string_view list, double& out);

// The value up to its first line break (a line feed, a carriage return or both).
[[nodiscard]] std::string_view FirstLine(std::string_view value);
[[nodiscard]] bool HasLineBreak(std::string_view value);

enum class LayoutKind : unsigned char {
  None,    // no lines: the whole value stays in one text (a title, a description)
  Copies,  // further lines are copies of the first line's element
  Bare,    // the text has no line element: further lines are new tspans with x and y
  Flow,    // a flowRoot: further lines are copies of its first flowPara, without x and y
};

// How the lines after the first of one text are written, made once when the template is read.
class LineLayout {
 public:
  struct Attribute {
    std::string written;  // the name as the tree writes it, "sodipodi:role"
    std::string value;
  };

  // Copies and Flow: the first line's element, written `element`, with its `attributes`;
  // Bare: the new elements' name. `x` is the first line's x as written ("" for none) and
  // `baseY` its y; further lines are `step` apart.
  LineLayout(LayoutKind kind, std::string element, std::vector<Attribute> attributes, std::string x,
             double baseY, double step);

  // Copies of the first line's id get `prefix` and the line's number ("tspan1-2"); "" when
  // the element has no id.
  void setIdPrefix(std::string prefix) { idPrefix_ = std::move(prefix); }
  [[nodiscard]] bool hasId() const noexcept { return hasId_; }
  [[nodiscard]] const std::string& firstId() const noexcept { return firstId_; }

  // Writes the lines of `value` after its first, escaped; false when the sink refused a piece.
  [[nodiscard]] bool write(OutputSink& sink, std::string_view value) const;

 private:
  LayoutKind kind_;
  std::vector<Attribute> attributes_;
  std::string element_;
  std::string x_;
  double baseY_;
  double step_;
  bool hasId_ = false;
  std::string firstId_;
  std::string idPrefix_;
  mutable std::string piece_;  // one line as written, its storage reused
};

// `text` with the five replacements of the writer.
void AppendEscaped(std::string& out, std::string_view text);

// A number as the lines' y is written: at most six decimals, without trailing zeros.
[[nodiscard]] std::string FormatCoordinate(double value);

}  // namespace svgfill::filler
