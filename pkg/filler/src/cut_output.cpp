#include "cut_output.h"

namespace svgfill::filler {

namespace {

// Bytes that no value can hold (XML allows none of them), around the action's number.
constexpr char kOpen = '\x01';
constexpr char kClose = '\x02';
constexpr char kEnd = '\x03';
// Inside every marked text and attribute value, between the marker and kEnd, so that the
// writer's rules for values can be checked against ours: the five characters it replaces and
// some it must keep. Each value is marked with a space at both ends, which trimming would take.
constexpr std::string_view kProbe = "&'<>\"\t\n\r x\xC3\xA9\xE2\x80\x83";
constexpr std::string_view kProbeWritten = "&amp;&#39;&lt;&gt;&#34;\t\n\r x\xC3\xA9\xE2\x80\x83";

// The writer's five replacements, in runs between the characters replaced.
bool WriteEscaped(OutputSink& sink, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view replacement;
    switch (text[i]) {
      case '&':
        replacement = "&amp;";
        break;
      case '\'':
        replacement = "&#39;";
        break;
      case '<':
        replacement = "&lt;";
        break;
      case '>':
        replacement = "&gt;";
        break;
      case '"':
        replacement = "&#34;";
        break;
      default:
        continue;
    }
    if (i > run && !sink.write(text.substr(run, i - run))) return false;
    if (!sink.write(replacement)) return false;
    run = i + 1;
  }
  return run == text.size() || sink.write(text.substr(run));
}

}  // namespace

std::string CutOutput::Marker(std::uint32_t action, ActionKind kind) {
  std::string marker(1, kOpen);
  marker += std::to_string(action);
  marker += kClose;
  if (kind == ActionKind::Rename) return marker;
  return " " + marker + std::string(kProbe) + kEnd + " ";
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
      // " MARKER PROBE-as-written END " stands for the value.
      std::string_view after = written.substr(end);
      if (at == copied || written[at - 1] != ' ' || !after.starts_with(kProbeWritten) ||
          after.substr(kProbeWritten.size(), 2) != std::string_view("\x03 ", 2)) {
        return false;
      }
      begin = at - 1;
      end += kProbeWritten.size() + 2;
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
    if (piece.escaped ? !WriteEscaped(sink, value) : !value.empty() && !sink.write(value)) {
      return false;
    }
    start = piece.end;
  }
  return start == text.size() || sink.write(text.substr(start));
}

}  // namespace svgfill::filler
