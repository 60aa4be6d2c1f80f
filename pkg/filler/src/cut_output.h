// The written template cut where the values go: constant pieces of text and, between them, the
// value of an action. Writing a document is then copying the pieces and escaping the values,
// instead of walking the whole tree for every document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/filler/action.h"
#include "svgfill/output_sink.h"

namespace svgfill::filler {

class CutOutput {
 public:
  // What the template's places hold while it is written once to be cut: a name, or a text or
  // attribute value, that marks action `action`.
  [[nodiscard]] static std::string Marker(std::uint32_t action, ActionKind kind);

  // Cuts `written`, the document written with every place holding its action's Marker, at the
  // markers; `markers` is how many the writer must have written (a renamed element's name
  // twice). False when the text cannot be cut safely: a marker count other than `markers` (the
  // template itself holds one, in a comment say), or a value not written as it is (trimmed
  // inside xml:space="default", say). The template is then written from its tree. The values
  // are escaped as the writer escapes them: by xmltree::WriteEscaped.
  [[nodiscard]] bool cut(std::string_view written, std::span<const Action> actions,
                         std::size_t markers);

  // Writes the document with `values` (one per action) in the places; false when the sink
  // refused a piece.
  [[nodiscard]] bool write(OutputSink& sink, std::span<const std::string_view> values) const;

 private:
  struct Piece {
    std::size_t end;       // the constant text before the value is text_[previous end, end)
    std::uint32_t action;  // whose value follows
    bool escaped;          // false for a name, which is written as it is
  };
  std::string text_;
  std::vector<Piece> pieces_;
};

}  // namespace svgfill::filler
