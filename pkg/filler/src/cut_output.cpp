#include "cut_output.h"

#include "svgfill/xmltree/sinks.h"

namespace svgfill::filler {

namespace {

// Bytes that no value can hold (XML allows none of them), around the action's number. A text
// or attribute value is marked with a space at both ends, which trimming would take.
constexpr char kOpen = '\x01';
constexpr char kClose = '\x02';

}  // namespace

std::string CutOutput::Marker(std::uint32_t action, ActionKind kind) {
  std::string marker(1, kOpen);
  marker += std::to_string(action);
  marker += kClose;
  if (kind == ActionKind::Rename) return marker;
  return " " + marker + " ";
}

bool CutOutput::cut(std::string_view written, std::span<const Action> actions,
                    std::size_t markers) {
  text_.clear();
  pieces_.clear();
  std::size_t copied = 0;  // written[0, copied) is in text_ or stood for a value
  for (std::size_t at = written.find(kOpen); at != std::string_view::npos;
       at = written.find(kOpen, at + 1)) {
    std::size_t close = written.find(kClose, at + 1);
    if (close == std::string_view::npos || close == at + 1) return false;
    std::uint32_t action = 0;
    for (std::size_t i = at + 1; i < close; ++i) {
      char c = written[i];
      if (c < '0' || c > '9' || action > actions.size()) return false;
      action = action * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (action >= actions.size()) return false;
    std::size_t begin = at;
    std::size_t end = close + 1;
    bool escaped = actions[action].kind != ActionKind::Rename;
    if (escaped) {
      // " MARKER " stands for the value.
      if (at == copied || written[at - 1] != ' ' || end == written.size() || written[end] != ' ') {
        return false;
      }
      begin = at - 1;
      end += 1;
    }
    text_.append(written.substr(copied, begin - copied));
    pieces_.push_back({text_.size(), action, escaped});
    copied = end;
  }
  if (pieces_.size() != markers) return false;
  text_.append(written.substr(copied));
  return true;
}

bool CutOutput::write(OutputSink& sink, std::span<const std::string_view> values) const {
  std::size_t start = 0;
  std::string_view text = text_;
  for (const Piece& piece : pieces_) {
    if (piece.end > start && !sink.write(text.substr(start, piece.end - start))) return false;
    std::string_view value = values[piece.action];
    if (piece.escaped ? !xmltree::WriteEscaped(sink, value)
                      : !value.empty() && !sink.write(value)) {
      return false;
    }
    start = piece.end;
  }
  return start == text.size() || sink.write(text.substr(start));
}

}  // namespace svgfill::filler
