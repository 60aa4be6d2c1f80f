// Start tags with their attributes, end tags, and the namespace bindings they make and undo.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "tree/attr_list.h"
#include "tree/document_storage.h"
#include "read/short_value.h"
#include "text/text_check.h"
#include "read/tokenizer.h"

namespace svgfill::xmltree {

NameId XmlTokenizer::resolveElement(NameId prefix, NameId local) const {
  if (prefix == kXmlnsName) return kXmlnsName;  // the prefix itself, never looked up
  if (prefix == kXmlPrefix) return kXmlNamespace;
  if (prefix == kEmptyName && local == kXmlnsName) return kEmptyName;
  const NameId uri = bindings_.lookup(prefix);
  return uri != kNoName ? uri : prefix;  // a prefix bound to nothing stands for itself
}

void XmlTokenizer::growAttributes() {
  attrs_.resize(attrs_.empty() ? 16 : 2 * attrs_.size());
}

__attribute__((always_inline)) inline XmlTokenizer::Scan XmlTokenizer::expectedAttribute(
    std::size_t& at, const AttributePredictor::Places* places) {
  const std::size_t index = attrCount_;
  const AttributePredictor::Match m = AttributePredictor::Find(cursor_, places, index);
  if (m.expected == nullptr) return Scan::Absent;
  cursor_.advance(m.size, m.lines);

  TextStore& texts = storage_.texts;
  if (index == 0) {
    texts.open(256);
    at = ListWriter::Begin();
  }
  XmlTokenAttr& a = addAttribute();
  a = m.expected->attr;
  a.entryAt = static_cast<std::uint32_t>(at);
  attrKinds_ |= m.expected->kinds;
  texts.reserve(at, ListWriter::kNameSize);
  ListWriter::PutName(texts.begin(), at, a.name);
  // The predictor found the sixteen bytes of a short value in the block.
  if (m.quote == '"') {
    if (ReadShortValueInBlock<'"'>(cursor_, texts, at)) return Scan::Ok;
    return readText<TextKind::DoubleQuoted>(at);
  }
  if (ReadShortValueInBlock<'\''>(cursor_, texts, at)) return Scan::Ok;
  return readText<TextKind::SingleQuoted>(at);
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
  const AttributePredictor::Places* expected = predictor_.forElement(element);
  for (;;) {
    const Scan quick = expectedAttribute(at, expected);
    if (quick == Scan::Ok) continue;
    if (quick == Scan::Failed) return Status::Failed;
    cursor_.skipSpace();
    int c = cursor_.peek();
    if (c < 0) {
      failInput(c);
      return Status::Failed;
    }
    if (c == '/') {
      cursor_.take(c);
      if (next(c) != Scan::Ok) return Status::Failed;
      if (c != '>') {
        syntaxError("expected /> in element");
        return Status::Failed;
      }
      empty = true;
      break;
    }
    if (c == '>') {
      cursor_.take(c);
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
    cursor_.skipSpace();
    if (next(c) != Scan::Ok) return Status::Failed;
    if (c != '=') {
      syntaxError("attribute name without = in element");
      return Status::Failed;
    }
    cursor_.skipSpace();
    if (next(c) != Scan::Ok) return Status::Failed;
    if (c != '"' && c != '\'') {
      syntaxError("unquoted or missing attribute value in element");
      return Status::Failed;
    }
    if (attrCount_ == 0) {
      texts.open(256);
      at = ListWriter::Begin();
    }
    texts.reserve(at, ListWriter::kNameSize);
    const std::size_t entryAt = at;
    ListWriter::PutName(texts.begin(), at, attribute);
    addAttribute() = {attribute,
                      attributeParts.prefix,
                      attributeParts.local,
                      kEmptyName,
                      kNoName,
                      static_cast<std::uint32_t>(entryAt)};
    const unsigned kinds = AttrKinds(attributeParts.prefix, attributeParts.local);
    attrKinds_ |= kinds;
    predictor_.expect(element, attrCount_ - 1, attrs_[attrCount_ - 1], kinds, names);
    expected = predictor_.forElement(element);
    if (c == '"' ? ReadShortValue<'"'>(cursor_, texts, at)
                 : ReadShortValue<'\''>(cursor_, texts, at)) {
      continue;
    }
    s = c == '"' ? readText<TextKind::DoubleQuoted>(at) : readText<TextKind::SingleQuoted>(at);
    if (s != Scan::Ok) return Status::Failed;
  }
  const std::span<XmlTokenAttr> attributes(attrs_.data(), attrCount_);
  if (attrCount_ != 0) ListWriter::SetCount(texts.begin(), static_cast<std::uint32_t>(attrCount_));

  // Declarations apply to the element's own name and to all of its attributes, before or after
  // them in the tag.
  const std::size_t undoFrom = bindings_.mark();
  if (attrKinds_ & kDeclaration) {
    for (XmlTokenAttr& a : attributes) {
      const bool prefixDeclaration = a.prefix == kXmlnsName;
      const bool defaultDeclaration = a.prefix == kEmptyName && a.local == kXmlnsName;
      if (!prefixDeclaration && a.local != kXmlnsName) continue;
      a.declared = names.intern(ListWriter::ValueAt(texts.begin(), a.entryAt));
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
        a.declared = names.intern(ListWriter::ValueAt(texts.begin(), a.entryAt));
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
    const unsigned char* p = cursor_.here();
    if (cursor_.available() > expected.size() && p[expected.size()] == '>' &&
        std::memcmp(p, expected.data(), expected.size()) == 0) {
      cursor_.advance(expected.size() + 1);
      return closeInnermost();
    }
  }
  std::string_view written;
  const Scan s = nameRun(written);
  if (s == Scan::Absent) syntaxError("expected element name after </");
  if (s != Scan::Ok) return Status::Failed;

  // The usual end tag names its element as it was written, which has passed every test. Any
  // other is refused below, so its parts are copied only for the message: `written` may lie in
  // the block that skipping white space reads past.
  const bool open = bindings_.hasOpenElement();
  if (open && written == names.text(bindings_.innermost().name)) {
    cursor_.skipSpace();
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
    cursor_.skipSpace();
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
