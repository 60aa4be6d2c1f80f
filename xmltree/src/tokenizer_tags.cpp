// Start tags with their attributes, end tags, and the namespace bindings they make and undo.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "document_storage.h"
#include "short_value.h"
#include "text_check.h"
#include "tokenizer.h"

namespace svgfill::xmltree {

NameId XmlTokenizer::resolveElement(NameId prefix, NameId local) const {
  if (prefix == kXmlnsName) return kXmlnsName;  // the prefix itself, never looked up
  if (prefix == kXmlPrefix) return kXmlNamespace;
  if (prefix == kEmptyName && local == kXmlnsName) return kEmptyName;
  const NameId uri = bindings_.lookup(prefix);
  return uri != kNoName ? uri : prefix;  // a prefix bound to nothing stands for itself
}

void XmlTokenizer::expectAttribute(std::uint32_t element, const XmlTokenAttr& a) {
  const std::size_t index = attrCount_ - 1;
  // The bytes to compare are the name's own text in the table, never the bytes it was read
  // from: those may lie in a block that reading "=" and the quote has replaced.
  const std::string_view written = storage_.names.text(a.name);
  if (index >= kExpectedAttributes || written.size() > kMaxExpectedName) return;
  if (element >= expectedOf_.size())
    expectedOf_.resize(std::max(std::size_t{element} + 1, kInitialNames), 0xFFFFFFFF);
  if (expectedOf_[element] == 0xFFFFFFFF) {
    // The element names of a small document, without growing (and copying) one at a time.
    if (expected_.empty()) expected_.reserve(16);
    expectedOf_[element] = static_cast<std::uint32_t>(expected_.size());
    expected_.emplace_back();
  }
  ExpectedAttribute& e = expected_[expectedOf_[element]].at[index];
  std::memset(e.bytes, 0, sizeof e.bytes);
  std::memcpy(e.bytes, written.data(), written.size());
  e.size = static_cast<std::uint32_t>(written.size());
  e.kinds = AttrKinds(a.prefix, a.local);
  e.attr = {a.name, a.prefix, a.local, kEmptyName, kNoName, 0};
}

void XmlTokenizer::growAttributes() {
  attrs_.resize(attrs_.empty() ? 16 : 2 * attrs_.size());
}

__attribute__((always_inline)) inline XmlTokenizer::Scan XmlTokenizer::quickAttribute(
    std::size_t& at, const ExpectedAttributes* expected) {
  // After the white space, the expected name (compared as 32 bytes), "=", the quote
  // and the sixteen bytes where the usual value ends must all lie in the block: the bytes after
  // its end are left from earlier blocks.
  constexpr auto kRoom = static_cast<std::ptrdiff_t>(kMaxExpectedName + 2 + scan::kBlock);
  const std::size_t index = attrCount_;
  if (expected == nullptr || index >= kExpectedAttributes || end_ - p_ < 64) return Scan::Absent;
  const ExpectedAttribute& e = expected->at[index];
  if (e.size == 0) return Scan::Absent;
  const unsigned char* p = p_;
  std::size_t lines = 0;
  if (*p == ' ') ++p;
  if (*p <= ' ') {
    const scan::Stop s =
        scan::SkipUntil(p, static_cast<std::size_t>(end_ - p - kRoom), scan::WhiteSpaceEnds{});
    p += s.at;
    lines = s.lines;
    if (end_ - p < kRoom) return Scan::Absent;
  }
  // The expected name; the "=" after it shows that the name ends there.
  const scan::Mask first = scan::Block::Load(p).eq(scan::Block::Load(e.bytes));
  if (e.size <= 16) {
    if (!((first & scan::Mask::Before(e.size)) == scan::Mask::Before(e.size))) return Scan::Absent;
  } else {
    const scan::Mask second = scan::Block::Load(p + 16).eq(scan::Block::Load(e.bytes + 16));
    if (!(first == scan::Mask::Before(16)) ||
        !((second & scan::Mask::Before(e.size - 16)) == scan::Mask::Before(e.size - 16))) {
      return Scan::Absent;
    }
  }
  p += e.size;
  const unsigned char quote = p[1];
  if (p[0] != '=' || (quote != '"' && quote != '\'')) return Scan::Absent;
  p += 2;
  line_ += static_cast<long long>(lines);

  TextStore& texts = storage_.texts;
  if (index == 0) {
    texts.open(256);
    at = 4;
  }
  XmlTokenAttr& a = addAttribute();
  a = e.attr;
  a.entryAt = static_cast<std::uint32_t>(at);
  attrKinds_ |= e.kinds;
  // The usual value: its closing quote among the next sixteen bytes, nothing before it that a
  // rule looks at.
  const scan::Block block = scan::Block::Load(p);
  const scan::Mask stops =
      quote == '"' ? scan::ValueStops<'"'>{}(block) : scan::ValueStops<'\''>{}(block);
  if (stops.any() && p[stops.first()] == quote) {
    const unsigned size = stops.first();
    texts.reserve(at, 8 + 16);
    unsigned char* out = texts.begin() + at;
    WriteU32(out, e.attr.name);
    WriteU32(out + 4, size);
    block.store(out + 8);
    const scan::Mask feeds = block.eq('\n');
    if (feeds.any()) line_ += feeds.before(size).count();
    p_ = p + size + 1;
    at += 8 + size;
    return Scan::Ok;
  }
  p_ = p;
  texts.reserve(at, 4);
  WriteU32(texts.begin() + at, e.attr.name);
  at += 4;
  return quote == '"' ? readText<TextKind::DoubleQuoted>(at) : readText<TextKind::SingleQuoted>(at);
}

XmlTokenizer::Status XmlTokenizer::startTag(bool afterCharacterData) {
  NameTable& names = storage_.names;
  TextStore& texts = storage_.texts;
  NameId element = kNoName;
  std::string_view written;
  Scan s = name(element, written);
  if (s == Scan::Absent) syntaxError("expected element name after <");
  if (s != Scan::Ok) return Status::Failed;
  const NameTable::Parts parts = names.parts(element);
  if (parts.manyColons) {
    syntaxError("expected element name after <");
    return Status::Failed;
  }

  // The attribute list is written into the text store as the values are read: [u32 count],
  // then per attribute [u32 name][stored value]. The names written here are the names as read;
  // the builder puts the final ones in their place.
  attrCount_ = 0;
  attrKinds_ = 0;
  std::size_t at = 0;
  bool empty = false;
  const ExpectedAttributes* expected = expectedFor(element);
  for (;;) {
    const Scan quick = quickAttribute(at, expected);
    if (quick == Scan::Ok) continue;
    if (quick == Scan::Failed) return Status::Failed;
    skipSpace();
    int c = peek();
    if (c < 0) {
      failInput(c);
      return Status::Failed;
    }
    if (c == '/') {
      take(c);
      if (next(c) != Scan::Ok) return Status::Failed;
      if (c != '>') {
        syntaxError("expected /> in element");
        return Status::Failed;
      }
      empty = true;
      break;
    }
    if (c == '>') {
      take(c);
      break;
    }
    NameId attribute = kNoName;
    s = name(attribute, written);
    if (s == Scan::Absent) syntaxError("expected attribute name in element");
    if (s != Scan::Ok) return Status::Failed;
    const NameTable::Parts attributeParts = names.parts(attribute);
    if (attributeParts.manyColons) {
      syntaxError("expected attribute name in element");
      return Status::Failed;
    }
    skipSpace();
    if (next(c) != Scan::Ok) return Status::Failed;
    if (c != '=') {
      syntaxError("attribute name without = in element");
      return Status::Failed;
    }
    skipSpace();
    if (next(c) != Scan::Ok) return Status::Failed;
    if (c != '"' && c != '\'') {
      syntaxError("unquoted or missing attribute value in element");
      return Status::Failed;
    }
    if (attrCount_ == 0) {
      texts.open(256);
      at = 4;
    }
    texts.reserve(at, 4);
    WriteU32(texts.begin() + at, attribute);
    addAttribute() = {attribute, attributeParts.prefix,         attributeParts.local, kEmptyName,
                      kNoName,   static_cast<std::uint32_t>(at)};
    attrKinds_ |= AttrKinds(attributeParts.prefix, attributeParts.local);
    expectAttribute(element, attrs_[attrCount_ - 1]);
    expected = expectedFor(element);
    at += 4;
    if (c == '"' ? ReadShortValue<'"'>(p_, end_, texts, at, line_)
                 : ReadShortValue<'\''>(p_, end_, texts, at, line_)) {
      continue;
    }
    s = c == '"' ? readText<TextKind::DoubleQuoted>(at) : readText<TextKind::SingleQuoted>(at);
    if (s != Scan::Ok) return Status::Failed;
  }
  const std::span<XmlTokenAttr> attributes(attrs_.data(), attrCount_);
  if (attrCount_ != 0) WriteU32(texts.begin(), static_cast<std::uint32_t>(attrCount_));

  // Declarations apply to the element's own name and to all of its attributes, before or after
  // them in the tag.
  const std::size_t undoFrom = bindings_.mark();
  if (attrKinds_ & kDeclaration) {
    for (XmlTokenAttr& a : attributes) {
      const bool prefixDeclaration = a.prefix == kXmlnsName;
      const bool defaultDeclaration = a.prefix == kEmptyName && a.local == kXmlnsName;
      if (!prefixDeclaration && a.local != kXmlnsName) continue;
      a.declared = names.intern(ReadStoredText(texts.begin() + a.entryAt + 4).text);
      if (prefixDeclaration) bindings_.bind(a.local, a.declared);
      if (defaultDeclaration) bindings_.bind(kEmptyName, a.declared);
    }
  }
  bindings_.pushElement({element, parts.prefix, parts.local, undoFrom});

  token_.kind = XmlTokenKind::StartTag;
  token_.name = element;
  token_.prefix = parts.prefix;
  token_.local = parts.local;
  token_.space = resolveElement(parts.prefix, parts.local);
  token_.afterCharacterData = afterCharacterData;
  // An attribute without a prefix is in no namespace, as it was made: the default namespace
  // never applies to attributes.
  bool declarations = (attrKinds_ & kDeclaration) != 0;
  if (attrKinds_ & kPrefixed) {
    for (XmlTokenAttr& a : attributes) {
      if (a.prefix == kEmptyName) continue;
      a.space = resolveElement(a.prefix, a.local);
      // A prefix bound to the namespace name "xmlns" makes a declaration of the prefix table too.
      if (a.space == kXmlnsName && a.declared == kNoName) {
        a.declared = names.intern(ReadStoredText(texts.begin() + a.entryAt + 4).text);
        declarations = true;
      }
    }
  }
  token_.declarations = declarations;
  token_.prefixed = (attrKinds_ & kPrefixed) != 0;
  token_.attributes = attributes;
  token_.listEnd = at;
  pendingEnd_ = empty;
  return Status::Token;
}

XmlTokenizer::Status XmlTokenizer::emptyElementEnd() {
  pendingEnd_ = false;
  return closeInnermost();
}

XmlTokenizer::Status XmlTokenizer::closeInnermost() {
  const NamespaceBindings::Open open = bindings_.innermost();
  bindings_.popElement();
  token_.kind = XmlTokenKind::EndTag;
  token_.name = open.name;
  token_.prefix = open.prefix;
  token_.local = open.local;
  return Status::Token;
}

XmlTokenizer::Status XmlTokenizer::endTag() {
  NameTable& names = storage_.names;
  // The usual end tag, "</" then the innermost element's name as it was written and ">", is
  // compared in place. Its name holds no line feed.
  if (bindings_.hasOpenElement()) {
    const std::string_view expected = names.text(bindings_.innermost().name);
    if (static_cast<std::size_t>(end_ - p_) > expected.size() && p_[expected.size()] == '>' &&
        std::memcmp(p_, expected.data(), expected.size()) == 0) {
      p_ += expected.size() + 1;
      return closeInnermost();
    }
  }
  std::string_view written;
  const Scan s = readName(written);
  if (s == Scan::Absent) syntaxError("expected element name after </");
  if (s != Scan::Ok) return Status::Failed;

  // The usual end tag names its element as it was written, which has passed every test. Any
  // other is refused below, so its parts are copied only for the message: `written` may lie in
  // the block that skipping white space reads past.
  const bool open = bindings_.hasOpenElement();
  if (open && written == names.text(bindings_.innermost().name)) {
    skipSpace();
    int c;
    if (next(c) != Scan::Ok) return Status::Failed;
    if (c != '>') {
      syntaxError("invalid characters between </" +
                  std::string(names.text(bindings_.innermost().local)) + " and >");
      return Status::Failed;
    }
  } else {
    if (!IsXmlName(written)) {
      std::string description = "invalid XML name: ";
      description += written;
      syntaxError(description);
      return Status::Failed;
    }
    const std::size_t colon = written.find(':');
    if (colon != std::string_view::npos && written.find(':', colon + 1) != std::string_view::npos) {
      syntaxError("expected element name after </");
      return Status::Failed;
    }
    std::string prefix;
    std::string local(written);
    if (colon != std::string_view::npos && colon > 0 && colon + 1 < written.size()) {
      prefix = written.substr(0, colon);
      local = written.substr(colon + 1);
    }
    skipSpace();
    int c;
    if (next(c) != Scan::Ok) return Status::Failed;
    if (c != '>') {
      syntaxError("invalid characters between </" + local + " and >");
      return Status::Failed;
    }
    if (!open) {
      syntaxError("unexpected end element </" + local + ">");
      return Status::Failed;
    }
    const NamespaceBindings::Open& element = bindings_.innermost();
    const std::string openLocal(names.text(element.local));
    const std::string openPrefix(names.text(element.prefix));
    if (openLocal != local) {
      syntaxError("element <" + openLocal + "> closed by </" + local + ">");
      return Status::Failed;
    }
    syntaxError("element <" + openLocal + "> in space " + openPrefix + " closed by </" + local +
                "> in space " + (prefix.empty() ? std::string("\"\"") : prefix));
    return Status::Failed;
  }
  return closeInnermost();
}

}  // namespace svgfill::xmltree
