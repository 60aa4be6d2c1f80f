// The lengths of a rect's attributes, in user units or refused.
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <new>
#include <string>
#include <system_error>

#include "svgfill/codes/geometry.h"
#include "svgfill/codes/number.h"
#include "svgfill/xmltree/names.h"
#include "text_scan.h"

namespace svgfill::codes {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the number at the start of `text` (CSS's: digits with an optional fraction, or
// a fraction alone, then an optional exponent; a sign first), 0 when there is none.
std::size_t NumberLength(std::string_view text) {
  // `i` is the end of what has been accepted so far; the `digits` lambda moves it over a run of
  // digits and returns how many it passed, so a count of 0 tells a missing part.
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t whole = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    // A point needs a digit after it but none before: ".5" gives 2, while "5." gives 0 and is
    // refused whole.
    if (digits() == 0) return 0;
  } else if (whole == 0) {
    return 0;
  }
  // An exponent only when digits follow it: "1em" is a number and the unit em.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // `mark` remembers where the "e" stands, so that a failed exponent can be handed back: "1em"
    // returns 1 and leaves "em" as the unit, "1e3" returns 3.
    std::size_t mark = i++;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) i = mark;
  }
  return i;
}

// Serves only the wording of the refusal, as none of these units is converted. The names must be
// in lower case, which EqualsIgnoringCase expects of its second argument.
bool IsKnownUnit(std::string_view unit) {
  for (std::string_view known :
       {"mm", "cm", "in", "pt", "pc", "q", "em", "ex", "ch", "rem", "vw", "vh", "vmin", "vmax"}) {
    if (EqualsIgnoringCase(unit, known)) return true;
  }
  return false;
}

Error Refused(std::string_view attribute, std::string_view text, std::string_view why) {
  std::string message(attribute);
  message += ' ';
  message += xmltree::QuoteString(text);
  message += ": ";
  message += why;
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

constexpr std::string_view kInUserUnits = "; give it in user units (a number, or px)";

// Splits the trimmed text into number and unit, refuses every unit but px or none, then converts
// and checks the range. Messages quote the text as it was given, untrimmed. Building them can
// throw bad_alloc, so callers need a try block around it.
LengthResult Length(std::string_view attribute, std::string_view text) {
  std::string_view trimmed = TrimXmlSpace(text);
  std::size_t length = NumberLength(trimmed);
  if (length == 0) return {0, Refused(attribute, text, "not a length")};
  std::string_view number = trimmed.substr(0, length);
  std::string_view unit = trimmed.substr(length);
  if (unit == "%") {
    return {0, Refused(attribute, text, std::string("a percentage") + std::string(kInUserUnits))};
  }
  if (IsKnownUnit(unit)) {
    return {0, Refused(attribute, text,
                       "a length in " + std::string(unit) + std::string(kInUserUnits))};
  }
  // The unit must touch the number: "5 px" leaves " px" with its space, which matches nothing here
  // and is refused.
  if (!unit.empty() && !EqualsIgnoringCase(unit, "px")) {
    return {0, Refused(attribute, text, "not a length")};
  }
  // from_chars takes no plus sign.
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  std::from_chars_result read =
      std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars leaves `value` untouched when out of range, so the sign of the exponent decides:
  // "1e-400" becomes 0 and "1e400" becomes HUGE_VAL.
  if (read.ec == std::errc::result_out_of_range) {
    // Too small for a double is zero for a drawing; too large is refused below.
    bool tiny =
        number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
    value = tiny ? 0 : HUGE_VAL;
  } else if (read.ec != std::errc() || read.ptr != number.data() + number.size()) {
    return {0, Refused(attribute, text, "not a length")};
  }
  // HUGE_VAL from above fails this test. The limit itself is accepted, with either sign.
  if (!(std::fabs(value) <= kMaxCoordinate)) {
    return {0, Refused(attribute, text,
                       "beyond " + std::string(FormatNumber(kMaxCoordinate, 0).view()) +
                           ", the largest that is drawn")};
  }
  return {value == 0 ? 0 : value, {}};  // no -0
}

}  // namespace

LengthResult ParseLength(std::string_view attribute, std::string_view text) {
  try {
    return Length(attribute, text);
  } catch (const std::bad_alloc&) {
    return {0, OutOfMemoryError()};
  }
}

BoxResult ParseBox(std::optional<std::string_view> x, std::optional<std::string_view> y,
                   std::optional<std::string_view> width, std::optional<std::string_view> height) {
  try {
    BoxResult result;
    struct Side {
      const char* name;
      std::optional<std::string_view> text;
      double* value;
      // True for width and height, which must be present and above 0; x and y may be missing, zero
      // or negative.
      bool size;
    };
    Side sides[] = {{"x", x, &result.box.x, false},
                    {"y", y, &result.box.y, false},
                    {"width", width, &result.box.width, true},
                    {"height", height, &result.box.height, true}};
    // Sides are read in this order and the first fault ends the loop, so only one is reported. The
    // pointers write into `result`, which is returned only after all four have passed.
    for (const Side& side : sides) {
      if (!side.text) {
        if (!side.size) continue;  // x and y are 0 when missing
        return {
            {},
            Error(ErrorKind::InvalidArgument, std::string("the rectangle has no ") + side.name)};
      }
      LengthResult length = Length(side.name, *side.text);
      if (length.err) return {{}, std::move(length.err)};
      // Catches negative sizes and also those that Length turned into 0, such as "1e-400".
      if (side.size && !(length.value > 0)) {
        return {{}, Refused(side.name, *side.text, "must be above 0")};
      }
      *side.value = length.value;
    }
    return result;
  } catch (const std::bad_alloc&) {
    return {{}, OutOfMemoryError()};
  }
}

}  // namespace svgfill::codes
