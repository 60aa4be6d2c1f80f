// The table of kinds: their names, help lines and what zint is asked for each.
#include <array>
#include <new>
#include <span>
#include <string>

#include <zint.h>

#include "kind_traits.h"
#include "svgfill/codes/draw.h"
#include "svgfill/xmltree/names.h"

namespace svgfill::codes {
namespace {

// One row holds both the public description and the private traits of a kind, so that the two
// cannot drift apart.
struct Entry {
  KindInfo info;
  KindTraits traits;
};

// In the order of Kind, which indexes it.
constexpr std::array kEntries{
    Entry{{Kind::Qr, "qr", "QR Code: any UTF-8 text"},
          {BARCODE_QRCODE, PayloadRule::Text, 0, true}},
    Entry{{Kind::DataMatrix, "datamatrix", "Data Matrix (ECC 200), square: any UTF-8 text"},
          {BARCODE_DATAMATRIX, PayloadRule::Text, 0, true}},
    Entry{{Kind::Aztec, "aztec", "Aztec Code: any UTF-8 text"},
          {BARCODE_AZTEC, PayloadRule::Text, 0, true}},
    Entry{{Kind::Pdf417, "pdf417", "PDF417: any UTF-8 text"},
          {BARCODE_PDF417, PayloadRule::Text, 0, true}},
    Entry{{Kind::Code128, "code128",
           "Code 128: ISO 8859-1 (Latin-1) text, up to 60 letters or 120 digits"},
          {BARCODE_CODE128, PayloadRule::Text, 0, false}},
    Entry{{Kind::Code39, "code39", "Code 39: digits, capital letters A-Z, space and -.$/+%"},
          {BARCODE_CODE39, PayloadRule::Code39, 0, false}},
    Entry{{Kind::Ean13, "ean13", "EAN-13: 12 digits, or 13 with the check digit"},
          {BARCODE_EANX, PayloadRule::Digits, 12, false}},
    Entry{{Kind::Ean8, "ean8", "EAN-8: 7 digits, or 8 with the check digit"},
          {BARCODE_EANX, PayloadRule::Digits, 7, false}},
    Entry{{Kind::UpcA, "upca", "UPC-A: 11 digits, or 12 with the check digit"},
          {BARCODE_UPCA, PayloadRule::Digits, 11, false}},
    Entry{{Kind::Itf14, "itf14", "ITF-14: 13 digits, or 14 with the check digit"},
          {BARCODE_ITF14, PayloadRule::Digits, 13, false}},
};

// Row i must hold the Kind whose value is i, as InfoOf and TraitsOf index without searching.
// Swapping the Ean13 and Ean8 rows stops the build. It looks only at the rows present, so a new
// Kind needs its row added here as well.
constexpr bool InKindOrder() {
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    if (static_cast<std::size_t>(kEntries[i].info.kind) != i) return false;
  }
  return true;
}
static_assert(InKindOrder(), "kEntries is indexed by Kind");

// Copies the descriptions into an array of their own: a span needs KindInfo objects side by side,
// and in kEntries the traits lie between them.
constexpr std::array<KindInfo, kEntries.size()> MakeInfos() {
  std::array<KindInfo, kEntries.size()> infos{};
  for (std::size_t i = 0; i < kEntries.size(); ++i) infos[i] = kEntries[i].info;
  return infos;
}
constexpr std::array kInfos = MakeInfos();

}  // namespace

// The span views constant static data, so it stays valid for as long as the program runs.
std::span<const KindInfo> Kinds() {
  return kInfos;
}

// There is no bounds check: `kind` must be a real enumerator with a row, not a number cast to
// Kind.
const KindInfo& InfoOf(Kind kind) {
  return kInfos[static_cast<std::size_t>(kind)];
}

const KindTraits& TraitsOf(Kind kind) {
  return kEntries[static_cast<std::size_t>(kind)].traits;
}

// Building the message can throw bad_alloc; CheckPayload calls it inside its try block for that
// reason.
Error KindError(Kind kind, std::string_view what) {
  std::string message(InfoOf(kind).name);
  message += ": ";
  message += what;
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

// Names match exactly, case included, so "QR" is unknown. On failure the kind returned is Kind::Qr
// merely to fill the field; callers must look at the error first.
KindResult ParseKind(std::string_view name) {
  for (const KindInfo& info : kInfos) {
    if (info.name == name) return {info.kind, {}};
  }
  try {
    // The list of known names is read from the table, so a new row appears in the message by
    // itself.
    std::string message = "unknown code kind " + xmltree::QuoteString(name) + " (known:";
    for (const KindInfo& info : kInfos) {
      message += ' ';
      message += info.name;
    }
    message += ')';
    return {Kind::Qr, Error(ErrorKind::InvalidArgument, std::move(message))};
  } catch (const std::bad_alloc&) {
    return {Kind::Qr, OutOfMemoryError()};
  }
}

}  // namespace svgfill::codes
