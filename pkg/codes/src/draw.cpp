// Draw: the payload checked, encoded by zint, and the symbol's rectangles fitted into the box
// and written as one path's data.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <string>
#include <system_error>

#include "kind_traits.h"
#include "number_format.h"
#include "payload_check.h"
#include "svgfill/codes/draw.h"
#include "svgfill/codes/number.h"
#include "symbol.h"

namespace svgfill::codes {
namespace {

// The decimals that Draw may use: 6 keep a module of kMinModule at 100 steps, and numbers up to
// twice kMaxCoordinate stay well inside a double's 15 exact digits.
constexpr int kMinDecimals = 3;
constexpr int kMaxDecimals = 6;

// A number in a message: the shortest text that reads back as the same double, so that a value
// just past a limit does not read as the limit.
std::string Number(double value) {
  char buffer[64];
  double magnitude = std::fabs(value);
  bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e15);
  std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, value,
                    fixed ? std::chars_format::fixed : std::chars_format::general);
  return std::string(buffer, written.ec == std::errc() ? written.ptr : buffer);
}

Error CheckSide(Kind kind, const char* name, double value, bool size) {
  if (!std::isfinite(value)) {
    return KindError(kind, std::string("the box's ") + name + " is not a finite number");
  }
  if (size && !(value > 0)) {
    return KindError(kind,
                     std::string("the box's ") + name + " must be above 0, not " + Number(value));
  }
  if (std::fabs(value) > kMaxCoordinate) {
    return KindError(kind, std::string("the box's ") + name + " " + Number(value) +
                               " is beyond the largest that is drawn, " + Number(kMaxCoordinate));
  }
  return {};
}

Error CheckBox(Kind kind, const Box& box) {
  if (Error err = CheckSide(kind, "x", box.x, false)) return err;
  if (Error err = CheckSide(kind, "y", box.y, false)) return err;
  if (Error err = CheckSide(kind, "width", box.width, true)) return err;
  return CheckSide(kind, "height", box.height, true);
}

// The symbol of a digit kind must carry the payload's digits and their check digit.
Error CheckDigits(Kind kind, std::string_view input, const Symbol& symbol) {
  std::string expected(input);
  expected += Gs1CheckDigit(input);
  if (symbol.humanReadable == expected) return {};
  return KindError(kind, "zint encoded " + symbol.humanReadable + " rather than " + expected);
}

// Where the symbol's modules land in the box: user units = origin + modules * scale.
struct Placement {
  double originX, originY, scale;
  int decimals;
  [[nodiscard]] double X(double modules) const { return originX + modules * scale; }
  [[nodiscard]] double Y(double modules) const { return originY + modules * scale; }
};

DrawResult Fit(Kind kind, const Symbol& symbol, const Box& box) {
  Placement at{};
  at.scale = std::min(box.width / symbol.width, box.height / symbol.height);
  // A margin for the division's last bit: a box of exactly kMinModule per module is drawn.
  if (!(at.scale >= kMinModule * (1 - 1e-12))) {
    return {{},
            KindError(kind, "the box " + Number(box.width) + " by " + Number(box.height) +
                                " is too small for the code of " + Number(symbol.width) + " by " +
                                Number(symbol.height) + " modules: a module would be " +
                                "smaller than " + Number(kMinModule) + " units")};
  }
  // As many decimals as give a module 100 steps of the last one (with the same margin).
  at.decimals = kMinDecimals;
  double steps = at.scale * 1e3;
  while (at.decimals < kMaxDecimals && steps < 100 * (1 - 1e-12)) {
    ++at.decimals;
    steps *= 10;
  }
  at.originX = box.x + (box.width - symbol.width * at.scale) / 2;
  at.originY = box.y + (box.height - symbol.height * at.scale) / 2;

  DrawResult result;
  Drawing& drawing = result.drawing;
  drawing.decimals = at.decimals;
  drawing.columns = symbol.columns;
  drawing.rows = symbol.rows;
  const double left = Rounded(at.X(0), at.decimals);
  const double top = Rounded(at.Y(0), at.decimals);
  drawing.background = {left, top, Rounded(at.X(symbol.width), at.decimals) - left,
                        Rounded(at.Y(symbol.height), at.decimals) - top};

  // Each edge is written from its own position in modules, so that rectangles meeting at an
  // edge share its number exactly: no seam and no overlap however the numbers round.
  std::string& d = drawing.pathData;
  d.reserve(symbol.rects.size() * 40);
  for (const ModuleRect& r : symbol.rects) {
    d += 'M';
    AppendNumber(d, at.X(r.left), at.decimals);
    d += ' ';
    AppendNumber(d, at.Y(r.top), at.decimals);
    d += 'H';
    AppendNumber(d, at.X(r.right), at.decimals);
    d += 'V';
    AppendNumber(d, at.Y(r.bottom), at.decimals);
    d += 'H';
    AppendNumber(d, at.X(r.left), at.decimals);
    d += 'Z';
  }
  for (const SymbolText& t : symbol.texts) {
    drawing.texts.push_back({Rounded(at.X(t.x), at.decimals), Rounded(at.Y(t.y), at.decimals),
                             Rounded(t.fontSize * at.scale, at.decimals), t.anchor, t.text});
  }
  return result;
}

}  // namespace

DrawResult Draw(Kind kind, std::string_view payload, const Box& box, const Options& options) {
  try {
    if (Error err = CheckBox(kind, box)) return {{}, std::move(err)};
    std::string input;
    if (Error err = CheckPayload(kind, payload, input)) return {{}, std::move(err)};
    SymbolResult encoded = Encode(kind, input, options);
    if (encoded.err) return {{}, std::move(encoded.err)};
    if (TraitsOf(kind).rule == PayloadRule::Digits) {
      if (Error err = CheckDigits(kind, input, encoded.symbol)) return {{}, std::move(err)};
    }
    return Fit(kind, encoded.symbol, box);
  } catch (const std::bad_alloc&) {
    return {{}, OutOfMemoryError()};
  }
}

}  // namespace svgfill::codes
