// Character data, attribute values and CDATA sections: one reader for all three, with the
// references, the line ends and the test of allowed characters.
//
// The text goes into the document's text store as it is read. Its characters are tested on the
// way; the first that fails the test decides the error, which is reported where the text ends,
// with the line there. From that character on nothing more of the text is kept: the rest is
// still read by the same rules (a bad reference or "]]>" after it is reported first, as it
// would be), but a refused text of any length takes no memory.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "simd/byte_scan.h"
#include "simd/text_runs.h"
#include "tree/document_storage.h"
#include "read/short_value.h"
#include "text/text_check.h"
#include "read/tokenizer.h"
#include "text/utf8.h"
#include "simd/utf8_blocks.h"
#include "simd/utf8_check.h"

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

}  // namespace

// The common references whole in the block (the five named ones, a number of up to seven
// decimal or six hexadecimal digits), read in place; false for anything else, which the
// general reading below takes, and which alone builds the text an error quotes.
bool XmlTokenizer::quickReference(std::size_t& at, bool& refused, std::uint32_t& problem) {
  constexpr std::size_t kLongest = 9;  // "#x10FFFF;"
  if (cursor_.available() < kLongest) return false;
  const unsigned char* p = cursor_.here();
  char32_t c;
  std::size_t length;
  if (p[0] != '#') {
    if (p[0] == 'l' && p[1] == 't' && p[2] == ';') {
      c = '<', length = 3;
    } else if (p[0] == 'g' && p[1] == 't' && p[2] == ';') {
      c = '>', length = 3;
    } else if (std::memcmp(p, "amp;", 4) == 0) {
      c = '&', length = 4;
    } else if (std::memcmp(p, "quot;", 5) == 0) {
      c = '"', length = 5;
    } else if (std::memcmp(p, "apos;", 5) == 0) {
      c = '\'', length = 5;
    } else {
      return false;
    }
  } else {
    const int base = p[1] == 'x' ? 16 : 10;
    std::size_t i = base == 16 ? 2 : 1;
    const std::size_t first = i;
    std::uint32_t value = 0;
    for (int d; i < kLongest - 1 && (d = DigitValue(p[i], base)) >= 0; ++i) {
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    if (i == first || p[i] != ';' || value > 0x10FFFF) return false;
    c = value >= 0xD800 && value <= 0xDFFF ? char32_t{0xFFFD} : char32_t{value};
    length = i + 1;
  }
  cursor_.advance(length);
  if (!IsAllowedCharacter(c) && !refused) {
    refused = true;
    problem = c;
  }
  if (!refused) {
    TextStore& texts = storage_.texts;
    texts.reserve(at, 4);
    at += EncodeUtf8(c, texts.begin() + at);
  }
  return true;
}

// After an "&": the reference's character goes into the text (at `at`), or the reference is
// refused.
XmlTokenizer::Scan XmlTokenizer::reference(std::size_t& at, bool& refused, std::uint32_t& problem) {
  if (quickReference(at, refused, problem)) return Scan::Ok;
  std::string entity = "&";
  std::string_view replacement;
  char32_t number = 0;
  bool haveNumber = false;
  int c = cursor_.peek();
  if (c < 0) return failInput(c);
  if (c == '#') {
    cursor_.take(c);
    entity += '#';
    c = cursor_.peek();
    if (c < 0) return failInput(c);
    int base = 10;
    if (c == 'x') {
      cursor_.take(c);
      base = 16;
      entity += 'x';
    }
    std::size_t digits = 0;
    bool tooLarge = false;
    unsigned long long value = 0;
    for (;;) {
      c = cursor_.peek();
      if (c < 0) return failInput(c);
      const int d = DigitValue(c, base);
      if (d < 0) break;
      cursor_.take(c);
      entity += static_cast<char>(c);
      ++digits;
      // Past the largest character the value no longer matters: stop before it can overflow.
      if (!tooLarge) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0x10FFFF) tooLarge = true;
      }
    }
    if (c == ';') {
      cursor_.take(c);
      entity += ';';
      if (digits > 0 && !tooLarge) {
        haveNumber = true;
        number = static_cast<char32_t>(value);
        if (number >= 0xD800 && number <= 0xDFFF) number = 0xFFFD;
      }
    }
  } else {
    std::string_view entityName;
    const Scan s = nameRun(entityName);
    if (s == Scan::Failed) return s;
    if (s == Scan::Ok) entity.append(entityName);
    c = cursor_.peek();
    if (c < 0) return failInput(c);
    if (c == ';') {
      cursor_.take(c);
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
  using Rules = std::conditional_t<
      kind == TextKind::CharData, scan::CharDataRules,
      std::conditional_t<kind == TextKind::DoubleQuoted, scan::ValueRules<'"'>,
                         std::conditional_t<kind == TextKind::SingleQuoted, scan::ValueRules<'\''>,
                                            scan::CDataRules>>>;
  constexpr bool kQuoted = kind == TextKind::DoubleQuoted || kind == TextKind::SingleQuoted;
  constexpr int kQuote = kind == TextKind::DoubleQuoted ? '"' : '\'';
  constexpr scan::TextRules kRules =
      kind == TextKind::CharData       ? scan::TextRules::CharData
      : kind == TextKind::DoubleQuoted ? scan::TextRules::DoubleQuoted
      : kind == TextKind::SingleQuoted ? scan::TextRules::SingleQuoted
                                       : scan::TextRules::CData;
  // The bulk copy of bytes no rule looks at, by the best method of this processor.
  static const scan::TextRunCopy copyRun = scan::BestTextRunCopy(kRules);
  TextStore& texts = storage_.texts;
  if constexpr (kQuoted) {
    if (ReadShortValue<kQuote>(cursor_, texts, at)) return Scan::Ok;
  }
  // The stored text's length goes first, once the text is read.
  texts.reserve(at, 4);
  const std::size_t lengthAt = at;
  at += 4;
  // What the text holds that the writer escapes, as far as the bulk copies see: the rest comes
  // in by the rules below, by references alone. A CDATA section copies "<" and "&" in bulk too,
  // so its text is never marked.
  scan::Mask escaped(kind == TextKind::CData ? 1 : 0);
  bool refused = false;
  std::uint32_t problem = kNoProblem;
  firstReference_ = static_cast<std::size_t>(-1);
  std::uint64_t refusedAt = 0;  // where the text was refused
  auto refuse = [&](std::uint32_t what) {
    if (!refused) {
      refused = true;
      problem = what;
      refusedAt = static_cast<std::uint64_t>(position());
    }
  };
  // The UTF-8 test goes block by block, each with the sixteen bytes before it: the block before
  // in the buffer, or `carried`, the end of the run before the buffer was read again (zeros when
  // the run began after a byte that a rule took, which always ends a character).
  unsigned char carried[16] = {};
  bool carriedOpen = false;  // `carried` may end inside a character
  // Where a block was found to hold a fault: which one comes first, and what it is.
  auto exactProblem = [](const unsigned char* before, const unsigned char* run, std::size_t size,
                         bool open) -> std::uint32_t {
    std::uint8_t state = utf8::StateAfter(before);
    if (!utf8::IsRefused(state)) state = utf8::Check(state, run, size);
    if (state == utf8::kU_FFFE) return 0xFFFE;
    if (state == utf8::kU_FFFF) return 0xFFFF;
    if (utf8::IsRefused(state) || (!open && state != utf8::kBetween)) return kInvalidUtf8;
    return kNoProblem;
  };

  // A refused text is read on to its end only so far: endless input (a device, a pipe that
  // never closes) ends with the error once the text has run that far past the refusal.
  auto tooFarPastRefusal = [&] {
    return refused && static_cast<std::uint64_t>(position()) - refusedAt > kMaxRefusedText;
  };

  for (;;) {
    // Bytes that no rule looks at, in bulk, sixteen at a time: copied, their characters beyond
    // ASCII tested as they pass, while the text is kept; passed over after it was refused.
    if (cursor_.available() != 0) {
      const unsigned char* const p = cursor_.here();
      const std::size_t available = cursor_.available();
      if (!refused) [[likely]] {
        texts.reserve(at, available + scan::kScanSlack);
        unsigned char* out = texts.begin() + at;
        scan::TextRun run = scan::CopyFirstBlock<Rules>(p, available, out);
        if (run.taken == scan::kBlock) {
          run.append(copyRun(p + scan::kBlock, available - scan::kBlock, out + scan::kBlock));
        }
        const std::size_t taken = run.taken;
        if (run.escaped) escaped = scan::Mask(1);
        // A character beyond ASCII in the run, or one carried into it.
        const bool wide = carriedOpen || run.wide;
        // The run's characters beyond ASCII, all at once; where it holds a fault, which comes
        // first and what it is. Open: the run goes on in the next buffer.
        if (wide) {
          const bool open = taken == available;
          if (!utf8::RunIsGood(carried, p, taken, open)) {
            const std::uint32_t found = exactProblem(carried, p, taken, open);
            if (found != kNoProblem) refuse(found);
          }
        }
        // At the end of the buffer, the run's last bytes go with it into the next.
        if (!refused && taken == available) {
          // A short buffer adds its bytes to those carried from the one before.
          const std::size_t keep = std::min<std::size_t>(16, taken);
          std::memmove(carried, carried + keep, 16 - keep);
          std::memcpy(carried + 16 - keep, p + taken - keep, keep);
          // Only a byte beyond ASCII among the last three can belong to an open character.
          carriedOpen = ((carried[13] | carried[14] | carried[15]) & 0x80) != 0;
        } else {
          std::memset(carried, 0, 16);
          carriedOpen = false;
        }
        at += taken;
        cursor_.advance(taken, run.lines);
      } else {
        cursor_.skipRun(Rules{});
      }
    }
    if (cursor_.available() == 0) {
      const int more = cursor_.refill();
      if (more >= 0 && !tooFarPastRefusal()) continue;  // the block ended inside the run
    }
    if (tooFarPastRefusal()) [[unlikely]]
      break;
    const int c = cursor_.available() != 0  ? *cursor_.here()
                  : cursor_.input().error() ? ByteCursor::kFailed
                                            : ByteCursor::kEnd;
    if (c < 0) {
      // The end of the input, or its failure, ends character data and a value (whose start tag
      // then fails at its next byte, once the value's own test has passed).
      if constexpr (kind == TextKind::CData) {
        if (c == ByteCursor::kEnd) return syntaxError("unexpected EOF in CDATA section");
        return failInput(c);
      } else {
        break;
      }
    }
    if constexpr (kQuoted) {
      if (c == kQuote) {
        cursor_.take(c);
        break;
      }
    }
    if constexpr (kind != TextKind::CData) {
      if (c == '<') {
        if constexpr (kQuoted) {
          cursor_.take(c);
          return syntaxError("unescaped < inside quoted string");
        }
        break;  // not taken: it begins the next token
      }
      if (c == '&') {
        cursor_.take(c);
        if (firstReference_ == static_cast<std::size_t>(-1)) firstReference_ = at - lengthAt - 4;
        escaped = escaped | scan::Mask(1);  // what a reference stands for may be escaped
        const Scan s = reference(at, refused, problem);
        if (s != Scan::Ok) return s;
        continue;
      }
    }
    if constexpr (kind == TextKind::CharData || kind == TextKind::CData) {
      if (c == ']') {
        // "]]>": refused in character data, the end of a CDATA section.
        std::size_t brackets = 0;
        int next = c;
        while (next == ']') {
          cursor_.take(next);
          ++brackets;
          if (!refused) {
            texts.reserve(at, 1);
            texts.begin()[at++] = ']';
          }
          next = cursor_.peek();
        }
        if (next == '>' && brackets >= 2) {
          cursor_.take(next);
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
      cursor_.take(c);
      if (!refused) {
        texts.reserve(at, 1);
        texts.begin()[at++] = '\n';
      }
      if (cursor_.peek() == '\n') cursor_.take('\n');
      continue;
    }
    // Any other byte that stopped the run is a control character that XML does not allow.
    cursor_.take(c);
    refuse(static_cast<std::uint32_t>(c));
  }
  // A character cut short by the end of the input.
  if (carriedOpen && utf8::StateAfter(carried) != utf8::kBetween) refuse(kInvalidUtf8);

  if (refused) {
    if (problem == kInvalidUtf8) return syntaxError("invalid UTF-8");
    return syntaxError("illegal character code " + FormatCodePoint(problem));
  }
  at = texts.finishText(lengthAt, at, !escaped.any());
  return Scan::Ok;
}

template XmlTokenizer::Scan XmlTokenizer::readText<XmlTokenizer::TextKind::CharData>(std::size_t&);
template XmlTokenizer::Scan XmlTokenizer::readText<XmlTokenizer::TextKind::DoubleQuoted>(
    std::size_t&);
template XmlTokenizer::Scan XmlTokenizer::readText<XmlTokenizer::TextKind::SingleQuoted>(
    std::size_t&);
template XmlTokenizer::Scan XmlTokenizer::readText<XmlTokenizer::TextKind::CData>(std::size_t&);

XmlTokenizer::Status XmlTokenizer::characterData() {
  TextStore& texts = storage_.texts;
  const bool bang = *cursor_.here() == '!';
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
  afterCharacterData_ = cursor_.available() != 0 && *cursor_.here() == '<';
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
