// Draws one QR code with svgfill::codes and prints its path data.
#include <cstdio>

#include "svgfill/codes/draw.h"

int DrawOne() {
  svgfill::codes::DrawResult result =
      svgfill::codes::Draw(svgfill::codes::Kind::Qr, "svgfill", {0, 0, 29, 29});
  if (result.err) {
    std::fprintf(stderr, "%s\n", result.err.message().c_str());
    return 1;
  }
  std::printf("%s\n", result.drawing.pathData.c_str());
  return 0;
}
