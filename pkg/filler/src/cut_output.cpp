#include "cut_output.h"

namespace svgfill::filler {

namespace {

// Bytes that no value can hold (XML allows none of them), around a letter for the form and the
// slot's number. A text or attribute value is marked with a space at both ends, which trimming
// would take.
constexpr char kOpen = '\x01';
constexpr char kClose = '\x02';
constexpr char kRaw = 'n';
constexpr char kGenerated = 'g';
constexpr char kEscaped = 'v';
constexpr char kDropped = 'd';
constexpr char kReplaced = 'r';

}  // namespace

std::string CutOutput::Marker(std::uint32_t slot, Form form) {
  std::string marker(1, kOpen);
  marker += form == Form::Raw         ? kRaw
            : form == Form::Generated ? kGenerated
            : form == Form::Escaped   ? kEscaped
            : form == Form::Dropped   ? kDropped
                                      : kReplaced;
  marker += std::to_string(slot);
  marker += kClose;
  if (form != Form::Escaped) return marker;
  return " " + marker + " ";
}

bool CutOutput::cut(std::string_view written, std::size_t slots, std::size_t pieces,
                    bool generatedOnly) {
  text_.clear();
  pieces_.clear();
  std::size_t copied = 0;  // written[0, copied) is in text_ or stood for a slot
  std::size_t at = written.find(kOpen);
  while (at != std::string_view::npos) {
    // kOpen, a form's letter, digits, kClose; anything else is the template's own byte.
    const char form = at + 1 < written.size() ? written[at + 1] : '\0';
    std::size_t close = at + 2;
    std::uint64_t slot = 0;
    while (close < written.size() && written[close] >= '0' && written[close] <= '9' &&
           slot <= slots) {
      slot = slot * 10 + static_cast<std::uint64_t>(written[close] - '0');
      ++close;
    }
    const bool known = generatedOnly ? form == kGenerated || form == kDropped || form == kReplaced
                                     : form == kRaw || form == kGenerated || form == kEscaped ||
                                           form == kDropped || form == kReplaced;
    if (!known || close == at + 2 || close >= written.size() || written[close] != kClose) {
      at = written.find(kOpen, at + 1);
      continue;
    }
    if (form != kDropped && slot >= slots) return false;
    std::size_t begin = at;
    std::size_t end = close + 1;
    if (form == kDropped || form == kReplaced) {
      // From the start tag's "<" to the end tag's ">", which repeats the marker.
      const std::string_view marker = written.substr(at, end - at);
      begin = written.rfind('<', at);
      const std::size_t again = written.find(marker, end);
      if (begin == std::string_view::npos || begin < copied || again == std::string_view::npos) {
        return false;
      }
      end = written.find('>', again + marker.size());
      if (end == std::string_view::npos) return false;
      text_.append(written.substr(copied, begin - copied));
      if (form == kReplaced) pieces_.push_back({text_.size(), static_cast<std::uint32_t>(slot)});
      copied = end + 1;
      at = written.find(kOpen, copied);
      continue;
    }
    if (form == kEscaped) {
      // " MARKER " stands for the value.
      if (at == copied || written[at - 1] != ' ' || end == written.size() || written[end] != ' ') {
        return false;
      }
      begin = at - 1;
      end += 1;
    }
    text_.append(written.substr(copied, begin - copied));
    pieces_.push_back({text_.size(), static_cast<std::uint32_t>(slot)});
    copied = end;
    at = written.find(kOpen, copied);
  }
  if (pieces_.size() != pieces) return false;
  text_.append(written.substr(copied));
  return true;
}

bool CutOutput::write(OutputSink& sink, SlotWriter& writer) const {
  std::size_t start = 0;
  std::string_view text = text_;
  for (const Piece& piece : pieces_) {
    if (piece.end > start && !sink.write(text.substr(start, piece.end - start))) return false;
    if (!writer.writeSlot(sink, piece.slot)) return false;
    start = piece.end;
  }
  return start == text.size() || sink.write(text.substr(start));
}

}  // namespace svgfill::filler
