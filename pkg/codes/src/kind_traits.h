// What each kind asks of zint and of its payload, beside its public name.
#pragma once

#include <string_view>

#include "svgfill/codes/draw.h"
#include "svgfill/error.h"

namespace svgfill::codes {

enum class PayloadRule : unsigned char {
  Text,    // any UTF-8 text; zint says what the kind cannot hold
  Code39,  // the 43 characters of Code 39 itself, nothing that zint would change
  Digits,  // GS1 digits: `digits` without the check digit, or with it (then checked)
};

struct KindTraits {
  int symbology;     // zint's BARCODE_* number
  PayloadRule rule;  // what Draw checks before zint
  int digits;        // for Digits: how many come before the check digit
  bool eci;          // the symbol can say that its bytes are UTF-8 (ECI 26)
};

const KindTraits& TraitsOf(Kind kind);

// An InvalidArgument error about a kind's payload or box: "ean13: " and `what`.
Error KindError(Kind kind, std::string_view what);

}  // namespace svgfill::codes
