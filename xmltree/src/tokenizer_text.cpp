// Character data, attribute values and CDATA sections: one reader for all three, with the
// references, the line ends and the test of allowed characters.
//
// The text goes into the document's text store as it is read. Its characters are tested on the
// way; the first that fails the test decides the error, which is reported where the text ends,
// with the line there. From that character on nothing more of the text is kept: the rest is
// still read by the same rules (a bad reference or "]]>" after it is reported first, as it
// would be), but a refused text of any length takes no memory.
#include <cstring>
#include <string>
#include <type_traits>

#include "byte_scan.h"
#include "document_storage.h"
#include "text_check.h"
#include "tokenizer.h"
#include "utf8.h"

namespace svgfill::xmltree {

namespace {

// What the text test found first: nothing, a byte sequence that is no UTF-8, or a character
// that XML does not allow.
constexpr std::uint32_t kNoProblem = 0xFFFFFFFE;
constexpr std::uint32_t kInvalidUtf8 = 0xFFFFFFFF;

bool IsAllowedCharacter(char32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::string FormatCodePoint(std::uint32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (std::uint32_t v = c; v != 0; v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
  while (digits.size() < 4) digits.insert(digits.begin(), '0');
  return "U+" + digits;
}

std::string_view EntityText(std::string_view name) {
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "amp") return "&";
  if (name == "apos") return "'";
  if (name == "quot") return "\"";
  return {};
}

int DigitValue(int c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the UTF-8 sequence that `lead` begins, and the range its second byte must lie
// in (which excludes overlong forms, surrogates and values past U+10FFFF); 0 for no lead byte.
struct Lead {
  unsigned char length;
  unsigned char low;
  unsigned char high;
};

constexpr Lead LeadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Checks the characters beyond ASCII that begin at `p`, one after the other, as long as they
// lie wholly before `end`; stops at an ASCII byte, at a sequence that `end` cuts, or at the first
// fault, which it sets in `problem`. Returns the bytes checked.
std::size_t CheckWideRun(const unsigned char* p, const unsigned char* end,
                         std::uint32_t& problem) {
  const unsigned char* start = p;
  while (p < end && *p >= 0x80) {
    const Lead lead = LeadOf(*p);
    if (lead.length == 0) {
      problem = kInvalidUtf8;
      break;
    }
    if (end - p < lead.length) break;
    if (p[1] < lead.low || p[1] > lead.high) {
      problem = kInvalidUtf8;
      break;
    }
    if (lead.length >= 3 && (p[2] & 0xC0) != 0x80) {
      problem = kInvalidUtf8;
      break;
    }
    if (lead.length == 4 && (p[3] & 0xC0) != 0x80) {
      problem = kInvalidUtf8;
      break;
    }
    // U+FFFE and U+FFFF are the only characters beyond ASCII that XML refuses.
    if (lead.length == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) {
      problem = 0xFFFE + (p[2] - 0xBEu);
      break;
    }
    p += lead.length;
  }
  return static_cast<std::size_t>(p - start);
}

}  // namespace

// After an "&": the reference's character goes into the text (at `at`), or the reference is
// refused.
XmlTokenizer::Scan XmlTokenizer::reference(std::size_t& at, bool& refused,
                                           std::uint32_t& problem) {
  std::string entity = "&";
  std::string_view replacement;
  char32_t number = 0;
  bool haveNumber = false;
  int c = peek();
  if (c < 0) return failInput(c);
  if (c == '#') {
    take(c);
    entity += '#';
    c = peek();
    if (c < 0) return failInput(c);
    int base = 10;
    if (c == 'x') {
      take(c);
      base = 16;
      entity += 'x';
    }
    std::size_t digits = 0;
    bool tooLarge = false;
    unsigned long long value = 0;
    for (;;) {
      c = peek();
      if (c < 0) return failInput(c);
      const int d = DigitValue(c, base);
      if (d < 0) break;
      take(c);
      entity += static_cast<char>(c);
      ++digits;
      // Past the largest character the value no longer matters: stop before it can overflow.
      if (!tooLarge) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0x10FFFF) tooLarge = true;
      }
    }
    if (c == ';') {
      take(c);
      entity += ';';
      if (digits > 0 && !tooLarge) {
        haveNumber = true;
        number = static_cast<char32_t>(value);
        if (number >= 0xD800 && number <= 0xDFFF) number = 0xFFFD;
      }
    }
  } else {
    std::string_view entityName;
    const Scan s = readName(entityName);
    if (s == Scan::Failed) return s;
    if (s == Scan::Ok) entity.append(entityName);
    c = peek();
    if (c < 0) return failInput(c);
    if (c == ';') {
      take(c);
      replacement = EntityText(std::string_view(entity).substr(1));
      entity += ';';
    }
  }
  if (!haveNumber && replacement.empty()) {
    if (entity.back() != ';') entity += " (no semicolon)";
    return syntaxError("invalid character entity " + entity);
  }
  if (haveNumber && !IsAllowedCharacter(number) && !refused) {
    refused = true;
    problem = number;
  }
  if (!refused) {
    TextStore& texts = storage_.texts;
    texts.reserve(at, 4);
    unsigned char* out = texts.begin() + at;
    if (haveNumber) {
      at += EncodeUtf8(number, out);
    } else {
      out[0] = static_cast<unsigned char>(replacement[0]);
      at += 1;
    }
  }
  return Scan::Ok;
}

template <XmlTokenizer::TextKind kind>
XmlTokenizer::Scan XmlTokenizer::readText(std::size_t& at) {
  using Stops = std::conditional_t<
      kind == TextKind::CharData, scan::CharDataStops,
      std::conditional_t<kind == TextKind::DoubleQuoted, scan::ValueStops<'"'>,
                         std::conditional_t<kind == TextKind::SingleQuoted, scan::ValueStops<'\''>,
                                            scan::CDataStops>>>;
  constexpr bool kQuoted = kind == TextKind::DoubleQuoted || kind == TextKind::SingleQuoted;
  constexpr int kQuote = kind == TextKind::DoubleQuoted ? '"' : '\'';
  TextStore& texts = storage_.texts;
  const std::size_t lengthAt = at;
  at += 4;
  bool refused = false;
  std::uint32_t problem = kNoProblem;
  firstReference_ = static_cast<std::size_t>(-1);

  for (;;) {
    // Bytes that no rule looks at, in bulk: copied while the text is kept, passed over after.
    if (p_ < end_) {
      const auto available = static_cast<std::size_t>(end_ - p_);
      scan::Stop s;
      if (!refused) [[likely]] {
        texts.reserve(at, available + scan::kScanSlack);
        s = scan::CopyUntil(p_, available, texts.begin() + at, Stops{});
        at += s.at;
      } else {
        s = scan::SkipUntil(p_, available, Stops{});
      }
      p_ += s.at;
      line_ += static_cast<long long>(s.lines);
    }
    if (p_ == end_) {
      const int more = refill();
      if (more >= 0) continue;  // the block ended inside the run
    }
    int c = p_ < end_ ? *p_ : (input_->error() ? kFailed : kEnd);
    if (c < 0) {
      // The end of the input, or its failure, ends character data and a value (whose start tag
      // then fails at its next byte, once the value's own test has passed).
      if constexpr (kind == TextKind::CData) {
        if (c == kEnd) return syntaxError("unexpected EOF in CDATA section");
        return failInput(c);
      } else {
        break;
      }
    }
    if (c >= 0x80) {
      // Characters beyond ASCII: checked where they stand, then kept with the rest.
      if (refused) {
        take(c);  // passed over with the rest of a refused text
        continue;
      }
      const std::size_t n = CheckWideRun(p_, end_, problem);
      if (n != 0) {
        texts.reserve(at, n);
        std::memcpy(texts.begin() + at, p_, n);
        at += n;
        p_ += n;
      }
      if (problem != kNoProblem) {
        refused = true;
        if (n == 0) take(c);
        continue;
      }
      if (n != 0) continue;
      // A sequence the end of the block cuts: its bytes one by one, across the blocks.
      const Lead lead = LeadOf(static_cast<unsigned char>(c));
      unsigned char bytes[4] = {static_cast<unsigned char>(c), 0, 0, 0};
      take(c);
      std::size_t have = 1;
      bool valid = true;
      while (have < lead.length) {
        const int b = peek();
        const bool fits =
            b >= 0 && (have == 1 ? b >= lead.low && b <= lead.high : (b & 0xC0) == 0x80);
        if (!fits) {
          valid = false;
          break;
        }
        take(b);
        bytes[have++] = static_cast<unsigned char>(b);
      }
      texts.reserve(at, have);
      std::memcpy(texts.begin() + at, bytes, have);
      at += have;
      if (!valid) {
        refused = true;
        problem = kInvalidUtf8;
      } else if (have == 3 && bytes[0] == 0xEF && bytes[1] == 0xBF && bytes[2] >= 0xBE) {
        refused = true;
        problem = 0xFFFE + (bytes[2] - 0xBEu);
      }
      continue;
    }
    if constexpr (kQuoted) {
      if (c == kQuote) {
        take(c);
        break;
      }
    }
    if constexpr (kind != TextKind::CData) {
      if (c == '<') {
        if constexpr (kQuoted) {
          take(c);
          return syntaxError("unescaped < inside quoted string");
        }
        break;  // not taken: it begins the next token
      }
      if (c == '&') {
        take(c);
        if (firstReference_ == static_cast<std::size_t>(-1)) firstReference_ = at - lengthAt - 4;
        const Scan s = reference(at, refused, problem);
        if (s != Scan::Ok) return s;
        continue;
      }
    }
    if constexpr (kind == TextKind::CharData || kind == TextKind::CData) {
      if (c == ']') {
        // "]]>": refused in character data, the end of a CDATA section.
        std::size_t brackets = 0;
        while (c == ']') {
          take(c);
          ++brackets;
          if (!refused) {
            texts.reserve(at, 1);
            texts.begin()[at++] = ']';
          }
          c = peek();
        }
        if (c == '>' && brackets >= 2) {
          take(c);
          if constexpr (kind == TextKind::CharData) {
            return syntaxError("unescaped ]]> not in CDATA section");
          } else {
            if (!refused) at -= 2;
            break;
          }
        }
        continue;
      }
    }
    if (c == '\r') {
      // A carriage return, and a line feed right after it, become one line feed.
      take(c);
      if (!refused) {
        texts.reserve(at, 1);
        texts.begin()[at++] = '\n';
      }
      if (peek() == '\n') take('\n');
      continue;
    }
    // Any other byte that stopped the scan is a control character that XML does not allow.
    take(c);
    if (!refused) {
      refused = true;
      problem = static_cast<std::uint32_t>(c);
    }
  }

  if (refused) {
    if (problem == kInvalidUtf8) return syntaxError("invalid UTF-8");
    return syntaxError("illegal character code " + FormatCodePoint(problem));
  }
  at = texts.finishText(lengthAt, at);
  return Scan::Ok;
}

template XmlTokenizer::Scan XmlTokenizer::readText<XmlTokenizer::TextKind::CharData>(
    std::size_t&);
template XmlTokenizer::Scan XmlTokenizer::readText<XmlTokenizer::TextKind::DoubleQuoted>(
    std::size_t&);
template XmlTokenizer::Scan XmlTokenizer::readText<XmlTokenizer::TextKind::SingleQuoted>(
    std::size_t&);
template XmlTokenizer::Scan XmlTokenizer::readText<XmlTokenizer::TextKind::CData>(std::size_t&);

XmlTokenizer::Status XmlTokenizer::characterData() {
  TextStore& texts = storage_.texts;
  const bool bang = *p_ == '!';
  texts.open(64);
  std::size_t at = 0;
  if (readText<TextKind::CharData>(at) != Scan::Ok) return Status::Failed;
  // Character data whose bytes as read begin with "![CDATA[" is taken for a CDATA section.
  // Those bytes are the stored ones unless a reference (or a line end) among the first eight
  // changed them, and a stored line feed would not match.
  bool likeCData = false;
  if (bang && firstReference_ >= 8) {
    const std::string_view stored = ReadStoredText(texts.begin()).text;
    likeCData = stored.size() >= 8;
    for (std::size_t i = 0; likeCData && i < 8; ++i) {
      char ch = stored[i];
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - ('a' - 'A'));
      likeCData = ch == "![CDATA["[i];
    }
  }
  texts.close(at);
  token_.kind = XmlTokenKind::CharacterData;
  token_.text = texts.begin();
  token_.recordedAsCData = likeCData;
  // A run of character data ends at the "<" of the next token (or at the end of the input).
  afterCharacterData_ = p_ < end_ && *p_ == '<';
  return Status::Token;
}

XmlTokenizer::Status XmlTokenizer::cdataSection() {
  for (char expected : std::string_view("CDATA[")) {
    int c;
    if (next(c) != Scan::Ok) return Status::Failed;
    if (c != expected) {
      syntaxError("invalid <![ sequence");
      return Status::Failed;
    }
  }
  TextStore& texts = storage_.texts;
  texts.open(64);
  std::size_t at = 0;
  if (readText<TextKind::CData>(at) != Scan::Ok) return Status::Failed;
  texts.close(at);
  token_.kind = XmlTokenKind::CharacterData;
  token_.text = texts.begin();
  token_.recordedAsCData = true;
  return Status::Token;
}

}  // namespace svgfill::xmltree
