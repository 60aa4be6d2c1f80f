// Barcodes and matrix codes as SVG path data: a kind of code and a payload, drawn by zint and
// fitted into a box of the drawing, its aspect kept and centred.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/error.h"
#include "svgfill/export.h"

namespace svgfill::codes {

// The kinds of code that can be drawn, each under one name (KindInfo::name).
enum class Kind : unsigned char {
  Qr,          // "qr": QR Code, any UTF-8 text
  DataMatrix,  // "datamatrix": Data Matrix (ECC 200), square, any UTF-8 text
  Aztec,       // "aztec": Aztec Code, any UTF-8 text
  Pdf417,      // "pdf417": PDF417, any UTF-8 text
  Code128,     // "code128": Code 128, ISO 8859-1 (Latin-1) text, up to 60 letters or 120 digits
  Code39,      // "code39": Code 39, digits, capital letters, space and -.$/+%
  Ean13,       // "ean13": EAN-13, 12 digits (the check digit added) or 13 (checked)
  Ean8,        // "ean8": EAN-8, 7 digits or 8
  UpcA,        // "upca": UPC-A, 11 digits or 12
  Itf14,       // "itf14": ITF-14, 13 digits or 14
};

struct KindInfo {
  Kind kind;
  std::string_view name;     // as the kind is asked for, "qr"
  std::string_view summary;  // one line for help texts, "QR Code: any UTF-8 text"
};

// Every kind, in the order of Kind, for help texts and for listing in messages.
[[nodiscard]] SVGFILL_API std::span<const KindInfo> Kinds();
// The kind's entry of Kinds().
[[nodiscard]] SVGFILL_API const KindInfo& InfoOf(Kind kind);

struct KindResult {
  Kind kind = Kind::Qr;
  Error err;  // InvalidArgument, naming the known kinds, when `name` names none
};
// The kind named `name`, exactly as Kinds() spells it (no other case).
[[nodiscard]] SVGFILL_API KindResult ParseKind(std::string_view name);

// A box in user units: its top left corner and its size.
struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct Options {
  // The blank margin each kind's standard asks for around the code (4 modules for QR, 10 for
  // Code 128, 11 and 7 for EAN-13, ...), inside the box and part of the background.
  bool quietZone = true;
  // The digits or text under the bars of the linear kinds (Code 128, Code 39, EAN, UPC, ITF-14),
  // as Drawing::texts. Off by default: text is drawn from the fonts of whatever shows the
  // drawing, so it cannot be part of the one path of the code, and the bars then take its room.
  bool humanReadableText = false;
};

enum class TextAnchor : unsigned char { Start, Middle, End };

// A line of human-readable text: its anchor point on the baseline and its font size, in the
// same user units and with the same decimals as the path.
struct Text {
  double x = 0;
  double y = 0;
  double fontSize = 0;
  TextAnchor anchor = TextAnchor::Middle;
  std::string text;
};

struct Drawing {
  // The dark modules as one path's data, rectangles of absolute commands ("M1 2H3V4H1Z"), for a
  // path filled with the rectangle's colour (FillColour). Every number has at most `decimals`
  // decimals and no trailing zeros; an edge that two rectangles share is the same number.
  std::string pathData;
  // The code with its quiet zone, fitted into the box (aspect kept, centred): the rectangle to
  // fill with the page's colour under the path. Its numbers are rounded to `decimals`, its
  // right and lower edges too (x + width is the path's rightmost number).
  Box background;
  // 3, or more for a box so small that a module is under 0.1 units: a module always spans at
  // least 100 steps of the last decimal.
  int decimals = 3;
  // The size of the symbol in modules, without the quiet zone (a linear code has 1 row).
  int columns = 0;
  int rows = 0;
  // Only with Options::humanReadableText, for the linear kinds.
  std::vector<Text> texts;
};

struct DrawResult {
  Drawing drawing;
  // InvalidArgument with a message that begins with the kind's name, "ean13: ...", for a
  // payload that the kind cannot encode (zint's own reason carried where it has one) or a box
  // that cannot hold it; OutOfMemory when an allocation fails.
  Error err;
};

// The longest payload, in bytes, that Draw hands to zint; every kind's own limit is lower.
inline constexpr std::size_t kMaxPayloadBytes = 17400;
// The largest magnitude of a box's numbers: past it renderers lose the precision of a module.
inline constexpr double kMaxCoordinate = 1e7;
// The smallest module, in user units, that Draw draws.
inline constexpr double kMinModule = 1e-4;

// `payload` (UTF-8) encoded as `kind` and fitted into `box`. Symbols that can say how their
// bytes are to be read (QR, Data Matrix, Aztec, PDF417) carry a payload with characters beyond
// ASCII as UTF-8 and say so (ECI 26), so that readers give back the very text.
[[nodiscard]] SVGFILL_API DrawResult Draw(Kind kind, std::string_view payload, const Box& box,
                                          const Options& options = {});

}  // namespace svgfill::codes
