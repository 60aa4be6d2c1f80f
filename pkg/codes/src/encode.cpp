// The one place that calls zint: a symbol made, encoded and laid out as vectors, and the layout
// copied out in module units before the symbol is freed.
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include <zint.h>

#include "kind_traits.h"
#include "symbol.h"

namespace svgfill::codes {
namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// zint's coordinates are floats; a thousandth of a module is far finer than they are exact at
// the sizes of symbols, and takes the noise off (74.242424 modules becomes 74.242).
double Modules(double value) {
  return std::round(value * 1000) / 1000;
}

bool HasNonAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// zint's message without its "Error 561: " number, beginning in lower case as the library's own
// messages do: "qr: input too long for selected error correction level".
Error ZintError(Kind kind, int status, const char* text) {
  if (status == ZINT_ERROR_MEMORY) return OutOfMemoryError();
  std::string_view reason(text);
  if (auto colon = reason.find(": "); colon != std::string_view::npos && colon < 16) {
    reason.remove_prefix(colon + 2);
  }
  std::string message(InfoOf(kind).name);
  message += ": ";
  std::size_t start = message.size();
  message += reason.empty() ? std::string_view("zint could not encode the payload") : reason;
  if (message.size() > start + 1 && message[start] >= 'A' && message[start] <= 'Z' &&
      message[start + 1] >= 'a' && message[start + 1] <= 'z') {
    message[start] = static_cast<char>(message[start] - 'A' + 'a');
  }
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

TextAnchor AnchorOf(int halign) {
  if (halign == 1) return TextAnchor::Start;
  if (halign == 2) return TextAnchor::End;
  return TextAnchor::Middle;
}

}  // namespace

SymbolResult Encode(Kind kind, std::string_view input, const Options& options) {
  const KindTraits& traits = TraitsOf(kind);
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) return {{}, OutOfMemoryError()};
  symbol->symbology = traits.symbology;
  // Half of zint's default scale makes one unit of its vectors one module.
  symbol->scale = 0.5F;
  symbol->input_mode = UNICODE_MODE;
  if (traits.eci && HasNonAscii(input)) symbol->eci = 26;  // UTF-8
  symbol->show_hrt = options.humanReadableText ? 1 : 0;
  symbol->output_options = options.quietZone ? BARCODE_QUIET_ZONES : BARCODE_NO_QUIET_ZONES;
  // The bar heights the kind's standard gives (EAN-13's 69.24 modules), where it gives one.
  if (ZBarcode_Cap(traits.symbology, ZINT_CAP_COMPLIANT_HEIGHT) != 0) {
    symbol->output_options |= COMPLIANT_HEIGHT;
  }
  if (kind == Kind::DataMatrix) symbol->option_3 = DM_SQUARE;

  int status = ZBarcode_Encode_and_Buffer_Vector(
      symbol.get(), reinterpret_cast<const unsigned char*>(input.data()),
      static_cast<int>(input.size()), 0);
  // A warning that zint added the ECI is what was asked for; any other warning (a symbol that
  // its standard would not accept) is refused as errors are.
  if (status != 0 && status != ZINT_WARN_USES_ECI) {
    return {{}, ZintError(kind, status, symbol->errtxt)};
  }
  const zint_vector* vector = symbol->vector;
  if (vector == nullptr) return {{}, KindError(kind, "zint drew nothing")};
  if (vector->hexagons != nullptr || vector->circles != nullptr) {
    return {{}, KindError(kind, "zint drew shapes other than rectangles")};
  }
  try {
    SymbolResult result;
    Symbol& out = result.symbol;
    out.width = Modules(vector->width);
    out.height = Modules(vector->height);
    out.columns = symbol->width;
    out.rows = symbol->rows;
    out.humanReadable = reinterpret_cast<const char*>(symbol->text);
    for (const zint_vector_rect* r = vector->rectangles; r != nullptr; r = r->next) {
      if (r->colour != -1)
        return {{}, KindError(kind, "zint drew a rectangle in a colour of its own")};
      out.rects.push_back({Modules(r->x), Modules(r->y), Modules(double{r->x} + r->width),
                           Modules(double{r->y} + r->height)});
    }
    for (const zint_vector_string* s = vector->strings; s != nullptr; s = s->next) {
      if (s->rotation != 0) return {{}, KindError(kind, "zint drew turned text")};
      out.texts.push_back({Modules(s->x), Modules(s->y), Modules(s->fsize), AnchorOf(s->halign),
                           std::string(reinterpret_cast<const char*>(s->text))});
    }
    if (out.rects.empty() || !(out.width > 0) || !(out.height > 0)) {
      return {{}, KindError(kind, "zint drew an empty symbol")};
    }
    return result;
  } catch (const std::bad_alloc&) {
    return {{}, OutOfMemoryError()};
  }
}

}  // namespace svgfill::codes
