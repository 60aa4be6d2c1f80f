// The written template cut where the values go: constant pieces of text and, between them, a
// slot that writes a value. Writing a document is then copying the pieces and writing the
// slots, instead of walking the whole tree for every document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/output_sink.h"

namespace svgfill::filler {

// Writes what stands in one slot of a document; false when the sink refused a piece.
class SlotWriter {
 public:
  virtual ~SlotWriter() = default;
  virtual bool writeSlot(OutputSink& sink, std::uint32_t slot) = 0;
};

class CutOutput {
 public:
  enum class Form : unsigned char {
    Raw,        // a name, which the writer writes as it is
    Generated,  // a text that the writer writes as it is, where the slot writes elements
    Escaped,    // a text or attribute value, which the writer escapes
    Dropped,    // an element's name: the element is dropped whole
    Replaced,   // an element's name: the slot takes the whole element's place
  };

  // What a place holds while the template is written to be cut.
  [[nodiscard]] static std::string Marker(std::uint32_t slot, Form form);

  // Cuts `written`, the document written with every slot's place holding its Marker, at the
  // markers, leaving out every dropped element; `pieces` is how many slot markers the writer
  // must have written (a renamed element's name twice). Bytes of the template that are no
  // marker are kept. False when the text cannot be cut safely: another number of markers (the
  // template itself holds one, in a comment say), or values written otherwise than the five
  // replacements or not as they are (trimmed inside xml:space="default", say).
  // With `generatedOnly`, the markers of the Raw and Escaped forms are taken as the template's
  // own bytes: a tree written with its values has none but those its own bytes make.
  [[nodiscard]] bool cut(std::string_view written, std::size_t slots, std::size_t pieces,
                         bool generatedOnly = false);

  // Writes the document with `writer` filling the slots; false when the sink refused a piece.
  [[nodiscard]] bool write(OutputSink& sink, SlotWriter& writer) const;

 private:
  struct Piece {
    std::size_t end;     // the constant text before the slot is text_[previous end, end)
    std::uint32_t slot;  // what follows
  };
  std::string text_;
  std::vector<Piece> pieces_;
};

}  // namespace svgfill::filler
