#include "tokenizer.h"

#include <algorithm>
#include <array>
#include <string>

#include "byte_scan.h"
#include "charset/charset.h"
#include "quote.h"
#include "text_check.h"
#include "utf8.h"

namespace svgfill::xmltree {

namespace {

constexpr std::array<bool, 256> MakeNameByteTable() {
  std::array<bool, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (char c : {'_', ':', '.', '-'}) table[static_cast<unsigned char>(c)] = true;
  for (std::size_t c = 0x80; c < 256; ++c) table[c] = true;
  return table;
}
constexpr std::array<bool, 256> kNameByte = MakeNameByteTable();

bool IsNameByte(int c) { return kNameByte[static_cast<unsigned char>(c)]; }

// The bytes that end a run of text taken in bulk, by kind of text: each needs the byte-by-byte
// rules. Line feeds are counted in bulk.
struct TextStops {
  unsigned char a, b, c, d, e;
};
constexpr TextStops kCharDataStops{'<', '&', ']', '>', '\r'};
constexpr TextStops kCDataStops{']', '>', '\r', '\r', '\r'};
constexpr TextStops kDoubleQuotedStops{'"', '<', '&', '\r', '\r'};
constexpr TextStops kSingleQuotedStops{'\'', '<', '&', '\r', '\r'};
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void Push(std::string& out, int c) { out.push_back(static_cast<char>(c)); }

std::string FormatCodePoint(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (char32_t v = c; v != 0; v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
  while (digits.size() < 4) digits.insert(digits.begin(), '0');
  return "U+" + digits;
}

// The value of `param` in a declaration's content: the first place where the name is followed
// directly by "=" and a quote; the value runs to the next quote of the same kind.
std::string_view DeclarationValue(std::string_view param, std::string_view content) {
  std::string key = std::string(param) + "=";
  std::size_t i = 0;
  char quote = 0;
  while (i < content.size()) {
    std::string_view rest = content.substr(i);
    std::size_t k = rest.find(key);
    if (k == std::string_view::npos || k + key.size() >= rest.size()) return {};
    char c = rest[k + key.size()];
    i += k + key.size() + 1;
    if (c == '"' || c == '\'') {
      quote = c;
      break;
    }
  }
  if (quote == 0) return {};
  std::size_t j = content.find(quote, i);
  if (j == std::string_view::npos) return {};
  return content.substr(i, j - i);
}

bool IsUtf8Label(std::string_view s) {
  static constexpr std::string_view kUtf8 = "utf-8";
  if (s.size() != kUtf8.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kUtf8[i]) return false;
  }
  return true;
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

XmlTokenizer::XmlTokenizer(RawByteRecorder& recorder) : recorder_(recorder) {}
XmlTokenizer::~XmlTokenizer() = default;

bool XmlTokenizer::syntaxError(std::string description) {
  error_ = Error(ErrorKind::Syntax,
                 "XML syntax error on line " + std::to_string(line_) + ": " + description, line_);
  return false;
}

void XmlTokenizer::failInput(int c) {
  if (c == InputBuffer::kEnd) {
    syntaxError("unexpected EOF");
  } else {
    error_ = recorder_.input().error();
  }
}

void XmlTokenizer::skipSpace() {
  for (;;) {
    if (held_ < 0) {
      std::span<const unsigned char> run = recorder_.buffered();
      if (!run.empty() && !IsSpace(run[0])) return;  // the usual case: nothing to skip
      std::size_t n = 0;
      long long lines = 0;
      while (n < run.size() && IsSpace(run[n])) lines += run[n++] == '\n';
      line_ += lines;
      recorder_.take(n);
      if (n < run.size()) return;
    }
    int c = getc();
    if (c < 0) return;
    if (!IsSpace(c)) {
      ungetc(c);
      return;
    }
  }
}

// Appends the longest run of name bytes; false with no error when there is none.
bool XmlTokenizer::readName(std::string& out) {
  int c;
  if (!mustGetc(c)) return false;
  if (!IsNameByte(c)) {
    ungetc(c);
    return false;
  }
  Push(out, c);
  for (;;) {
    // The rest of the name as runs straight from the buffer; name bytes hold no line feed.
    if (held_ < 0) {
      std::span<const unsigned char> run = recorder_.buffered();
      std::size_t n = 0;
      while (n < run.size() && IsNameByte(run[n])) ++n;
      out.append(reinterpret_cast<const char*>(run.data()), n);
      recorder_.take(n);
    }
    if (!mustGetc(c)) return false;
    if (!IsNameByte(c)) break;
    Push(out, c);
  }
  ungetc(c);
  return true;
}

bool XmlTokenizer::name(std::string& out, std::size_t& size) {
  std::size_t start = out.size();
  if (!readName(out)) return false;
  std::string_view read = std::string_view(out).substr(start);
  // Name bytes below 0x80 are name characters; of them only a digit, "." or "-" cannot begin a
  // name. Names with other bytes get the whole test.
  bool ascii = true;
  for (char c : read) ascii &= static_cast<unsigned char>(c) < 0x80;
  bool valid = ascii ? !(read[0] == '.' || read[0] == '-' || (read[0] >= '0' && read[0] <= '9'))
                     : IsXmlName(read);
  if (!valid) return syntaxError("invalid XML name: " + std::string(read));
  size = read.size();
  return true;
}

bool XmlTokenizer::qualifiedName(std::string& out, RawName& raw) {
  std::size_t start = out.size();
  std::size_t size = 0;
  if (!name(out, size)) return false;
  std::string_view s = std::string_view(out).substr(start, size);
  std::size_t colon = s.find(':');
  if (colon != std::string_view::npos && s.find(':', colon + 1) != std::string_view::npos) {
    return false;
  }
  raw.offset = start;
  if (colon != std::string_view::npos && colon > 0 && colon + 1 < s.size()) {
    raw.prefixSize = colon;
    raw.localOffset = start + colon + 1;
    raw.localSize = size - colon - 1;
  } else {
    raw.prefixSize = 0;
    raw.localOffset = start;
    raw.localSize = size;
  }
  return true;
}

std::string_view XmlTokenizer::resolveElement(std::string_view prefix,
                                              std::string_view local) const {
  if (prefix == "xmlns") return prefix;
  if (prefix == "xml") return kXmlNamespace;
  if (prefix.empty() && local == "xmlns") return {};
  const std::string* uri = bindings_.lookup(prefix);
  if (uri != nullptr) return *uri;
  return prefix;
}

std::string_view XmlTokenizer::resolveAttribute(std::string_view prefix,
                                                std::string_view local) const {
  if (prefix.empty()) return {};
  return resolveElement(prefix, local);
}

XmlTokenizer::Status XmlTokenizer::readToken() {
  if (pendingEnd_) return emptyElementEnd();
  int c = getc();
  if (c == InputBuffer::kEnd) {
    if (!bindings_.hasOpenElement()) return Status::End;
    syntaxError("unexpected EOF");
    return Status::Failed;
  }
  if (c == InputBuffer::kFailed) {
    failInput(c);
    return Status::Failed;
  }
  if (c != '<') {
    ungetc(c);
    text_.clear();
    if (!text(-1, false, text_)) return Status::Failed;
    token_ = XmlToken{};
    token_.kind = XmlTokenKind::CharacterData;
    token_.text = text_;
    return Status::Token;
  }
  if (!mustGetc(c)) return Status::Failed;
  switch (c) {
    case '/':
      return endTag();
    case '?':
      return processingInstruction();
    case '!':
      if (!mustGetc(c)) return Status::Failed;
      if (c == '-') return comment();
      if (c == '[') return cdataSection();
      return directive(c);
    default:
      ungetc(c);
      return startTag();
  }
}

XmlTokenizer::Status XmlTokenizer::startTag() {
  tag_.clear();
  rawAttrs_.clear();
  RawName element;
  if (!qualifiedName(tag_, element)) {
    if (!error_.failed()) syntaxError("expected element name after <");
    return Status::Failed;
  }
  bool empty = false;
  for (;;) {
    skipSpace();
    int c;
    if (!mustGetc(c)) return Status::Failed;
    if (c == '/') {
      if (!mustGetc(c)) return Status::Failed;
      if (c != '>') {
        syntaxError("expected /> in element");
        return Status::Failed;
      }
      empty = true;
      break;
    }
    if (c == '>') break;
    ungetc(c);
    RawAttr attr;
    if (!qualifiedName(tag_, attr.name)) {
      if (!error_.failed()) syntaxError("expected attribute name in element");
      return Status::Failed;
    }
    skipSpace();
    if (!mustGetc(c)) return Status::Failed;
    if (c != '=') {
      syntaxError("attribute name without = in element");
      return Status::Failed;
    }
    skipSpace();
    if (!mustGetc(c)) return Status::Failed;
    if (c != '"' && c != '\'') {
      syntaxError("unquoted or missing attribute value in element");
      return Status::Failed;
    }
    attr.valueOffset = tag_.size();
    if (!text(c, false, tag_)) return Status::Failed;
    attr.valueSize = tag_.size() - attr.valueOffset;
    rawAttrs_.push_back(attr);
  }

  // Declarations on the element apply to its own name and to all of its attributes.
  std::string_view store = tag_;
  for (const RawAttr& a : rawAttrs_) {
    std::string_view prefix = rawPrefix(tag_, a.name);
    std::string_view local = rawLocal(tag_, a.name);
    std::string_view value = store.substr(a.valueOffset, a.valueSize);
    if (prefix == "xmlns") bindings_.bind(local, value);
    if (prefix.empty() && local == "xmlns") bindings_.bind({}, value);
  }
  std::string_view prefix = rawPrefix(tag_, element);
  std::string_view local = rawLocal(tag_, element);
  bindings_.pushElement(prefix, local);

  token_ = XmlToken{};
  token_.kind = XmlTokenKind::StartTag;
  token_.name = {resolveElement(prefix, local), local};
  attrs_.clear();
  attrs_.reserve(rawAttrs_.size());
  for (const RawAttr& a : rawAttrs_) {
    std::string_view aPrefix = rawPrefix(tag_, a.name);
    std::string_view aLocal = rawLocal(tag_, a.name);
    attrs_.push_back({{resolveAttribute(aPrefix, aLocal), aLocal},
                      store.substr(a.valueOffset, a.valueSize)});
  }
  token_.attributes = attrs_;
  if (empty) {
    pendingEnd_ = true;
    pendingName_.assign(prefix);
    pendingName_.append(local);
    pendingPrefixSize_ = prefix.size();
  }
  return Status::Token;
}

XmlTokenizer::Status XmlTokenizer::endTag() {
  tag_.clear();
  RawName raw;
  if (!qualifiedName(tag_, raw)) {
    if (!error_.failed()) syntaxError("expected element name after </");
    return Status::Failed;
  }
  std::string_view local = rawLocal(tag_, raw);
  skipSpace();
  int c;
  if (!mustGetc(c)) return Status::Failed;
  if (c != '>') {
    syntaxError("invalid characters between </" + std::string(local) + " and >");
    return Status::Failed;
  }
  return closeElement(rawPrefix(tag_, raw), local);
}

XmlTokenizer::Status XmlTokenizer::emptyElementEnd() {
  pendingEnd_ = false;
  std::string_view name = pendingName_;
  return closeElement(name.substr(0, pendingPrefixSize_), name.substr(pendingPrefixSize_));
}

XmlTokenizer::Status XmlTokenizer::closeElement(std::string_view prefix, std::string_view local) {
  if (!bindings_.hasOpenElement()) {
    syntaxError("unexpected end element </" + std::string(local) + ">");
    return Status::Failed;
  }
  std::string_view openLocal = bindings_.openLocal();
  std::string_view openPrefix = bindings_.openPrefix();
  if (openLocal != local) {
    syntaxError("element <" + std::string(openLocal) + "> closed by </" + std::string(local) +
                ">");
    return Status::Failed;
  }
  if (openPrefix != prefix) {
    syntaxError("element <" + std::string(openLocal) + "> in space " + std::string(openPrefix) +
                " closed by </" + std::string(local) + "> in space " +
                (prefix.empty() ? std::string("\"\"") : std::string(prefix)));
    return Status::Failed;
  }
  // The end tag's name is resolved while the element's own declarations are still in force.
  endSpace_.assign(resolveElement(prefix, local));
  bindings_.popElement();
  token_ = XmlToken{};
  token_.kind = XmlTokenKind::EndTag;
  token_.name = {endSpace_, local};
  return Status::Token;
}

XmlTokenizer::Status XmlTokenizer::processingInstruction() {
  target_.clear();
  std::size_t size = 0;
  if (!name(target_, size)) {
    if (!error_.failed()) syntaxError("expected target name after <?");
    return Status::Failed;
  }
  skipSpace();
  text_.clear();
  int prev = 0;
  for (;;) {
    int c;
    if (!mustGetc(c)) return Status::Failed;
    Push(text_, c);
    if (prev == '?' && c == '>') break;
    prev = c;
  }
  text_.resize(text_.size() - 2);
  bool decodedAfter = false;
  if (target_ == "xml" && !declarationTests(text_, decodedAfter)) return Status::Failed;
  token_ = XmlToken{};
  token_.decodedAfter = decodedAfter;
  token_.kind = XmlTokenKind::ProcessingInstruction;
  token_.target = target_;
  token_.content = text_;
  return Status::Token;
}

bool XmlTokenizer::declarationTests(std::string_view content, bool& decodedAfter) {
  std::string_view version = DeclarationValue("version", content);
  if (!version.empty() && version != "1.0") {
    error_ = Error(ErrorKind::Version, "xml: unsupported version " + QuoteString(version) +
                                           "; only version 1.0 is supported");
    return false;
  }
  std::string_view encoding = DeclarationValue("encoding", content);
  if (encoding.empty() || IsUtf8Label(encoding)) return true;
  return switchCharset(encoding, decodedAfter);
}

bool XmlTokenizer::switchCharset(std::string_view label, bool& decodedAfter) {
  // Every switch stacks one more decoder that all later text passes through, and each may make
  // that text longer: a document of many short declarations would grow out of all proportion.
  if (decoders_.size() >= kMaxCharsetSwitches) {
    error_ = Error(ErrorKind::Charset, "xml: opening charset " + QuoteString(label) +
                                           ": more than " + std::to_string(kMaxCharsetSwitches) +
                                           " switches of character set in one document");
    return false;
  }
  charset::OpenResult opened = charset::OpenDecodingReader(label, recorder_.input());
  if (opened.err) {
    error_ = Error(ErrorKind::Charset,
                   "xml: opening charset " + QuoteString(label) + ": " + opened.err.message());
    return false;
  }
  buffers_.push_back(std::make_unique<InputBuffer>(*opened.reader));
  decoders_.push_back(std::move(opened.reader));
  recorder_.setInput(*buffers_.back());
  const charset::Encoding* encoding = charset::LookupEncoding(label);
  decodedAfter = encoding != nullptr && encoding->kind != charset::DecoderKind::Utf8;
  return true;
}

XmlTokenizer::Status XmlTokenizer::comment() {
  int c;
  if (!mustGetc(c)) return Status::Failed;
  if (c != '-') {
    syntaxError("invalid sequence <!- not part of <!--");
    return Status::Failed;
  }
  text_.clear();
  int b0 = 0;
  int b1 = 0;
  for (;;) {
    if (!mustGetc(c)) return Status::Failed;
    Push(text_, c);
    if (b0 == '-' && b1 == '-') {
      if (c != '>') {
        syntaxError("invalid sequence \"--\" not allowed in comments");
        return Status::Failed;
      }
      break;
    }
    b0 = b1;
    b1 = c;
  }
  text_.resize(text_.size() - 3);
  token_ = XmlToken{};
  token_.kind = XmlTokenKind::CommentMarkup;
  token_.text = text_;
  return Status::Token;
}

XmlTokenizer::Status XmlTokenizer::cdataSection() {
  for (char expected : std::string_view("CDATA[")) {
    int c;
    if (!mustGetc(c)) return Status::Failed;
    if (c != expected) {
      syntaxError("invalid <![ sequence");
      return Status::Failed;
    }
  }
  text_.clear();
  if (!text(-1, true, text_)) return Status::Failed;
  token_ = XmlToken{};
  token_.kind = XmlTokenKind::CharacterData;
  token_.text = text_;
  return Status::Token;
}

XmlTokenizer::Status XmlTokenizer::directive(int first) {
  text_.clear();
  Push(text_, first);
  int quote = 0;
  long long depth = 0;
  int c;
  for (;;) {
    if (!mustGetc(c)) return Status::Failed;
    if (quote == 0 && c == '>' && depth == 0) break;
    // A byte is handled here; after a "<" that does not open a comment, the byte that showed it
    // comes back here without the end test above.
    for (;;) {
      Push(text_, c);
      if (c == quote) {
        quote = 0;
      } else if (quote != 0) {
        // inside quotes nothing counts
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '>') {
        --depth;
      } else if (c == '<') {
        static constexpr std::string_view kOpen = "!--";
        std::size_t matched = 0;
        for (; matched < kOpen.size(); ++matched) {
          if (!mustGetc(c)) return Status::Failed;
          if (c != kOpen[matched]) break;
        }
        if (matched < kOpen.size()) {
          text_.append(kOpen.substr(0, matched));
          ++depth;
          continue;  // handle the byte that differed
        }
        text_.pop_back();  // the "<" of the comment
        int b0 = 0;
        int b1 = 0;
        for (;;) {
          if (!mustGetc(c)) return Status::Failed;
          if (b0 == '-' && b1 == '-' && c == '>') break;
          b0 = b1;
          b1 = c;
        }
        text_.push_back(' ');
      }
      break;
    }
  }
  token_ = XmlToken{};
  token_.kind = XmlTokenKind::DirectiveMarkup;
  token_.text = text_;
  return Status::Token;
}

// Reads character data (quote < 0, !cdata), an attribute value (quote is its quote) or a CDATA
// section (cdata) into `out`, then tests the completed text.
bool XmlTokenizer::text(int quote, bool cdata, std::string& out) {
  std::size_t start = out.size();
  int b0 = 0;
  int b1 = 0;
  std::size_t trunc = 0;
  const TextStops stops = cdata          ? kCDataStops
                          : quote < 0    ? kCharDataStops
                          : quote == '"' ? kDoubleQuotedStops
                                         : kSingleQuotedStops;
  // The common attribute value: printable ASCII up to its closing quote, all in the buffer.
  // No rule changes such bytes and all of them are allowed, so they are taken as they are.
  if (quote >= 0 && held_ < 0) {
    std::span<const unsigned char> run = recorder_.buffered();
    std::size_t n = FindFirstOf5(run.data(), run.size(), stops.a, stops.b, stops.c, stops.d,
                                 stops.e);
    if (n < run.size() && run[n] == quote && PrintableAsciiRun(run.data(), n) == n) {
      out.append(reinterpret_cast<const char*>(run.data()), n);
      recorder_.take(n + 1);
      return true;
    }
  }
  for (;;) {
    // Bytes that no rule looks at are taken as one run straight from the buffer; the rules
    // below see only the bytes that end such runs, and whatever follows a ']' or a CR.
    if (held_ < 0 && b1 != ']' && b1 != '\r') {
      std::span<const unsigned char> run = recorder_.buffered();
      std::size_t n = FindFirstOf5(run.data(), run.size(), stops.a, stops.b, stops.c, stops.d,
                                   stops.e);
      if (n > 0) {
        out.append(reinterpret_cast<const char*>(run.data()), n);
        line_ += CountLineFeeds(run.data(), n);
        recorder_.take(n);
        b0 = 0;
        b1 = run[n - 1];
      }
    }
    int c = getc();
    if (c < 0) {
      if (cdata) {
        if (c == InputBuffer::kEnd) return syntaxError("unexpected EOF in CDATA section");
        failInput(c);
        return false;
      }
      break;
    }
    if (quote < 0 && b0 == ']' && b1 == ']' && c == '>') {
      if (cdata) {
        trunc = 2;
        break;
      }
      return syntaxError("unescaped ]]> not in CDATA section");
    }
    if (c == '<' && !cdata) {
      if (quote >= 0) return syntaxError("unescaped < inside quoted string");
      ungetc(c);
      break;
    }
    if (quote >= 0 && c == quote) break;
    if (c == '&' && !cdata) {
      if (!reference(out)) return false;
      b0 = b1 = 0;
      continue;
    }
    if (c == '\r') {
      out.push_back('\n');
    } else if (!(b1 == '\r' && c == '\n')) {
      Push(out, c);
    }
    b0 = b1;
    b1 = c;
  }
  out.resize(out.size() - trunc);
  TextCheck check = CheckText(std::string_view(out).substr(start));
  if (check.problem == TextProblem::InvalidUtf8) return syntaxError("invalid UTF-8");
  if (check.problem == TextProblem::IllegalCharacter) {
    return syntaxError("illegal character code " + FormatCodePoint(check.character));
  }
  return true;
}

// After an "&": replaces the reference by its character, or refuses it.
bool XmlTokenizer::reference(std::string& out) {
  std::size_t before = out.size();
  out.push_back('&');
  std::string_view replacement;
  char32_t number = 0;
  bool haveNumber = false;
  int c;
  if (!mustGetc(c)) return false;
  if (c == '#') {
    out.push_back('#');
    if (!mustGetc(c)) return false;
    int base = 10;
    if (c == 'x') {
      base = 16;
      out.push_back('x');
      if (!mustGetc(c)) return false;
    }
    std::size_t digits = 0;
    bool tooLarge = false;
    unsigned long long value = 0;
    for (int d = DigitValue(c, base); d >= 0; d = DigitValue(c, base)) {
      Push(out, c);
      ++digits;
      // Past the largest character the value no longer matters: stop before it can overflow.
      if (!tooLarge) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0x10FFFF) tooLarge = true;
      }
      if (!mustGetc(c)) return false;
    }
    if (c != ';') {
      ungetc(c);
    } else {
      out.push_back(';');
      if (digits > 0 && !tooLarge) {
        haveNumber = true;
        number = static_cast<char32_t>(value);
        if (number >= 0xD800 && number <= 0xDFFF) number = 0xFFFD;
      }
    }
  } else {
    ungetc(c);
    if (!readName(out) && error_.failed()) return false;
    if (!mustGetc(c)) return false;
    if (c != ';') {
      ungetc(c);
    } else {
      replacement = EntityText(std::string_view(out).substr(before + 1));
      out.push_back(';');
    }
  }
  if (haveNumber) {
    out.resize(before);
    AppendUtf8(out, number);
    return true;
  }
  if (!replacement.empty()) {
    out.resize(before);
    out.append(replacement);
    return true;
  }
  std::string entity = out.substr(before);
  if (entity.back() != ';') entity += " (no semicolon)";
  return syntaxError("invalid character entity " + entity);
}

}  // namespace svgfill::xmltree
