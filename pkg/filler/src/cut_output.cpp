#include "cut_output.h"

namespace svgfill::filler {

namespace {

// Bytes that no value can hold (XML allows none of them), around a letter for the form and the
// slot's number.
constexpr char kOpen = '\x01';
constexpr char kClose = '\x02';
constexpr char kEnd = '\x03';
constexpr char kRaw = 'n';
constexpr char kEscaped = 'v';
constexpr char kDropped = 'd';
// Inside every escaped marker, between the marker and kEnd, so that the writer's rules for
// values can be checked against ours: the five characters it replaces and some it must keep.
// Each value is marked with a space at both ends, which trimming would take.
constexpr std::string_view kProbe = "&'<>\"\t\n\r x\xC3\xA9\xE2\x80\x83";
constexpr std::string_view kProbeWritten = "&amp;&#39;&lt;&gt;&#34;\t\n\r x\xC3\xA9\xE2\x80\x83";

}  // namespace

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

std::string CutOutput::Marker(std::uint32_t slot, Form form) {
  std::string marker(1, kOpen);
  marker += form == Form::Raw ? kRaw : form == Form::Escaped ? kEscaped : kDropped;
  marker += std::to_string(slot);
  marker += kClose;
  if (form != Form::Escaped) return marker;
  return " " + marker + std::string(kProbe) + kEnd + " ";
}

bool CutOutput::cut(std::string_view written, std::size_t slots, std::size_t pieces) {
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
    if ((form != kRaw && form != kEscaped && form != kDropped) || close == at + 2 ||
        close >= written.size() || written[close] != kClose) {
      at = written.find(kOpen, at + 1);
      continue;
    }
    if (form != kDropped && slot >= slots) return false;
    std::size_t begin = at;
    std::size_t end = close + 1;
    if (form == kDropped) {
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
      copied = end + 1;
      at = written.find(kOpen, copied);
      continue;
    }
    if (form == kEscaped) {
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
