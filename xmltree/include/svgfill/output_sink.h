// Where written text goes: the writer hands it over in pieces, in order.
#pragma once

#include <string_view>

#include "svgfill/export.h"

namespace svgfill {

// A destination for text. The writer calls write() with consecutive pieces of the text (never
// empty) and stops at the first piece that is refused.
class SVGFILL_API OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Takes `piece`, or returns false when it cannot (the sink keeps the reason).
  [[nodiscard]] virtual bool write(std::string_view piece) = 0;
};

}  // namespace svgfill
