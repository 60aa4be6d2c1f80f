/*
 * Works out where the further lines of a value with line breaks go, and writes them. ElementFont
 * turns the parent's FontContext into the element's, so contexts are built from the ancestors
 * downwards, and LineStep reduces one to the distance between lines. FirstCoordinate reads the
 * number that lines can be counted from. LineLayout holds the element name, attributes, base y and
 * step, and its write emits one element for each line after the first; the first line itself is
 * left to the caller.
 */
#include "line_layout.h"

#include <charconv>
#include <cmath>

#include "style_declarations.h"
#include "svgfill/xmltree/sinks.h"

namespace svgfill::filler {

namespace {

// A CSS length: a number and a unit, which `size` (the font size em counts from) turns into
// user units; false for anything else. A number alone is in user units.
bool ReadLength(std::string_view text, double em, double& out, bool& percent, bool& unitless) {
  percent = false;
  unitless = false;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // std::from_chars takes no leading plus sign, though CSS numbers may have one.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars also reads "inf" and "nan", which are no lengths. In "2em" it stops after the 2,
  // since no exponent digits follow the e, and leaves "em" as the unit.
  if (ec != std::errc() || !std::isfinite(number)) return false;
  std::string_view unit = text.substr(static_cast<std::size_t>(end - text.data()));
  struct Unit {
    std::string_view name;
    double factor;
  };
  // Factors to user units at 96 to the inch, so 12pt gives 12 * 96 / 72 = 16. A rem is fixed at 16
  // and does not look at the root element's font size.
  static constexpr Unit kUnits[] = {{"px", 1},         {"pt", 96.0 / 72}, {"pc", 16},
                                    {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96},
                                    {"q", 96 / 101.6}, {"rem", 16}};
  if (unit.empty()) {
    unitless = true;
    out = number;
    return true;
  }
  if (unit == "%") {
    percent = true;
    // A percentage comes out as a fraction, "150%" as 1.5, and the caller multiplies it by
    // whatever it is a percentage of.
    out = number / 100;
    return true;
  }
  if (SamePropertyName(unit, "em")) {
    out = number * em;
    return true;
  }
  if (SamePropertyName(unit, "ex")) {
    out = number * em / 2;
    return true;
  }
  for (const Unit& u : kUnits) {
    if (SamePropertyName(unit, u.name)) {
      out = number * u.factor;
      return true;
    }
  }
  return false;
}

// CSS's font-size keywords, from medium's 16 px.
bool ReadFontKeyword(std::string_view text, double inherited, double& out) {
  struct Keyword {
    std::string_view name;
    double size;
  };
  static constexpr Keyword kKeywords[] = {{"xx-small", 9},  {"x-small", 10},  {"small", 13},
                                          {"medium", 16},   {"large", 18},    {"x-large", 24},
                                          {"xx-large", 32}, {"xxx-large", 48}};
  for (const Keyword& k : kKeywords) {
    if (SamePropertyName(text, k.name)) {
      out = k.size;
      return true;
    }
  }
  if (SamePropertyName(text, "larger")) {
    out = inherited * 1.2;
    return true;
  }
  if (SamePropertyName(text, "smaller")) {
    out = inherited / 1.2;
    return true;
  }
  return false;
}

// Percentages and em count from the inherited size: "150%" of 16 gives 24. A size that is zero,
// negative or unreadable leaves the inherited one, so a positive `inherited` always gives a
// positive result.
double ReadFontSize(std::string_view text, double inherited) {
  double size = 0;
  bool percent = false, unitless = false;
  if (ReadLength(text, inherited, size, percent, unitless)) {
    if (percent) size *= inherited;
    return size > 0 ? size : inherited;
  }
  return ReadFontKeyword(text, inherited, size) ? size : inherited;
}

bool IsLineBreak(char c) {
  return c == '\n' || c == '\r';
}

}  // namespace

FontContext ElementFont(const FontContext& inherited, std::string_view style,
                        std::string_view fontSizeAttribute) {
  FontContext font = inherited;
  // The attribute is the starting value and a font-size in the style replaces it, as CSS ranks
  // them; among repeated declarations the last one wins.
  std::string_view size = fontSizeAttribute;
  std::string_view lineHeight;
  if (style.find("font-size") != std::string_view::npos ||
      style.find("line-height") != std::string_view::npos) {
    for (const Declaration& d : ReadDeclarations(style)) {
      std::string_view name = style.substr(d.nameBegin, d.nameEnd - d.nameBegin);
      std::string_view value = style.substr(d.valueBegin, d.valueEnd - d.valueBegin);
      if (SamePropertyName(name, "font-size")) size = value;
      if (SamePropertyName(name, "line-height")) lineHeight = value;
    }
  }
  // The font size must be settled before the line height, whose em and percentages count from this
  // element's own size and not from the parent's.
  if (!size.empty()) font.fontSize = ReadFontSize(size, inherited.fontSize);
  if (!lineHeight.empty()) {
    double height = 0;
    bool percent = false, unitless = false;
    if (SamePropertyName(lineHeight, "normal")) {
      font.lineFactor = 1.25;
      // A negative length means that none is set, which makes LineStep use the factor.
      font.lineLength = -1;
    } else if (ReadLength(lineHeight, font.fontSize, height, percent, unitless) && height >= 0) {
      if (unitless) {
        // A bare number is passed on as a factor, so a child with another font size gets its own
        // step: 1.5 gives 30 at size 20 and 15 at size 10. With "150%" the child would keep the
        // 30.
        font.lineFactor = height;
        font.lineLength = -1;
      } else {
        // A percentage or a length is inherited as the length it makes here.
        font.lineLength = percent ? height * font.fontSize : height;
      }
    }
  }
  return font;
}

double LineStep(const FontContext& font) {
  return font.lineLength >= 0 ? font.lineLength : font.fontSize * font.lineFactor;
}

bool FirstCoordinate(std::string_view list, double& out) {
  while (!list.empty() && (list.front() == ' ' || list.front() == '\t' || list.front() == '\n' ||
                           list.front() == '\r')) {
    list.remove_prefix(1);
  }
  std::size_t end = list.find_first_of(" \t\n\r,");
  std::string_view first = list.substr(0, end);
  // This size never reaches a result: a value in em is refused below, as it would need the
  // element's real font size.
  double em = 16;
  bool percent = false, unitless = false;
  double value = 0;
  if (!ReadLength(first, em, value, percent, unitless)) return false;
  // Accepts a plain number or one in px. For "10,20 30" the first entry is "10"; an empty list has
  // already failed in ReadLength.
  if (!unitless && !first.ends_with("px")) return false;
  out = value;
  return true;
}

std::string_view FirstLine(std::string_view value) {
  std::size_t end = 0;
  while (end < value.size() && !IsLineBreak(value[end])) ++end;
  return value.substr(0, end);
}

bool HasLineBreak(std::string_view value) {
  return value.find_first_of("\n\r") != std::string_view::npos;
}

void AppendEscaped(std::string& out, std::string_view text) {
  xmltree::StringSink sink(out);
  (void)xmltree::WriteEscaped(sink, text);
}

std::string FormatCoordinate(double value) {
  char buffer[64];
  // Rounding to six decimals first lets tiny negative values become -0, which is turned into "0"
  // below. The fixed format always writes a decimal point, so stripping zeros cannot shorten whole
  // numbers: "100.000000" becomes "100." and then "100".
  const double rounded = std::round(value * 1e6) / 1e6;
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 6);
  if (ec != std::errc()) return "0";
  std::string text(buffer, end);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

LineLayout::LineLayout(LayoutKind kind, std::string element, std::vector<Attribute> attributes,
                       std::string x, double baseY, double step)
    : kind_(kind),
      attributes_(std::move(attributes)),
      element_(std::move(element)),
      x_(std::move(x)),
      baseY_(baseY),
      step_(step) {
  // Reads the member, since the parameter has been moved from by now.
  for (const Attribute& a : attributes_) {
    if (a.written == "id") {
      hasId_ = true;
      firstId_ = a.value;
    }
  }
}

bool LineLayout::write(OutputSink& sink, std::string_view value) const {
  std::size_t at = FirstLine(value).size();
  // The buffer is a member so that its storage is reused from line to line and call to call. This
  // const method therefore changes the object, and two writes of one layout must not overlap.
  std::string& piece = piece_;
  for (std::size_t line = 2; at < value.size(); ++line) {
    // A carriage return and a line feed are one break.
    at += value.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    std::string_view text = FirstLine(value.substr(at));
    at += text.size();
    piece.clear();
    piece += '<';
    piece += element_;
    const std::string y = FormatCoordinate(baseY_ + static_cast<double>(line - 1) * step_);
    bool wroteX = false, wroteY = false;
    for (const Attribute& a : attributes_) {
      piece += ' ';
      piece += a.written;
      piece += "=\"";
      // Copying the id unchanged would give several elements the same one, so the line number is
      // put after the prefix.
      if (a.written == "id") {
        AppendEscaped(piece, idPrefix_);
        piece += std::to_string(line);
      } else if (a.written == "y" && kind_ != LayoutKind::Flow) {
        piece += y;
        wroteY = true;
      } else {
        if (a.written == "x") wroteX = true;
        AppendEscaped(piece, a.value);
      }
      piece += '"';
    }
    if (kind_ != LayoutKind::Flow) {
      // The copied attributes may lack x or y, and a line without them would not start below the
      // first; x falls back to the stored one, or to 0 when that is empty.
      if (!wroteX) {
        piece += " x=\"";
        AppendEscaped(piece, x_.empty() ? std::string_view("0") : std::string_view(x_));
        piece += '"';
      }
      if (!wroteY) piece += " y=\"" + y + "\"";
    }
    piece += '>';
    AppendEscaped(piece, text);
    piece += "</";
    piece += element_;
    piece += '>';
    // One call to the sink for each line; after a refusal no further line is formed.
    if (!sink.write(piece)) return false;
  }
  return true;
}

}  // namespace svgfill::filler
