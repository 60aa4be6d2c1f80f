// What Draw refuses before zint sees a payload: what no kind can hold, and what zint would
// change rather than refuse (a short EAN padded with zeros, lower case turned to capitals).
#pragma once

#include <string>
#include <string_view>

#include "kind_traits.h"
#include "svgfill/error.h"

namespace svgfill::codes {

// True when `text` is UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

// The GS1 check digit of `digits` (all '0'..'9'): weights 3 and 1 alternating from the right.
char Gs1CheckDigit(std::string_view digits);

// Checks `payload` for `kind` and returns what zint is to encode in `input`: the payload, or for
// the digit kinds the digits before the check digit (zint adds it, and Draw compares).
Error CheckPayload(Kind kind, std::string_view payload, std::string& input);

}  // namespace svgfill::codes
