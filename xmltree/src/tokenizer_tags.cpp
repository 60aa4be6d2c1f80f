// Start tags with their attributes, end tags, and the namespace bindings they make and undo.
#include <string>

#include "document_storage.h"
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

NameId XmlTokenizer::resolveAttribute(NameId prefix, NameId local) const {
  // The default namespace never applies to attributes.
  return prefix == kEmptyName ? kEmptyName : resolveElement(prefix, local);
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
  attrs_.clear();
  std::size_t at = 0;
  bool empty = false;
  for (;;) {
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
    if (attrs_.empty()) {
      texts.open(256);
      at = 4;
    }
    texts.reserve(at, 4);
    WriteU32(texts.begin() + at, attribute);
    attrs_.push_back({attribute, attributeParts.prefix, attributeParts.local, kEmptyName, kNoName,
                      static_cast<std::uint32_t>(at)});
    at += 4;
    s = c == '"' ? readText<TextKind::DoubleQuoted>(at) : readText<TextKind::SingleQuoted>(at);
    if (s != Scan::Ok) return Status::Failed;
  }
  if (!attrs_.empty()) WriteU32(texts.begin(), static_cast<std::uint32_t>(attrs_.size()));

  // Declarations apply to the element's own name and to all of its attributes, before or after
  // them in the tag.
  const std::size_t undoFrom = bindings_.mark();
  for (XmlTokenAttr& a : attrs_) {
    const bool prefixDeclaration = a.prefix == kXmlnsName;
    const bool defaultDeclaration = a.prefix == kEmptyName && a.local == kXmlnsName;
    if (!prefixDeclaration && a.local != kXmlnsName) continue;
    a.declared = names.intern(ReadStoredText(texts.begin() + a.entryAt + 4).text);
    if (prefixDeclaration) bindings_.bind(a.local, a.declared);
    if (defaultDeclaration) bindings_.bind(kEmptyName, a.declared);
  }
  bindings_.pushElement({element, parts.prefix, parts.local, undoFrom});

  token_.kind = XmlTokenKind::StartTag;
  token_.name = element;
  token_.prefix = parts.prefix;
  token_.local = parts.local;
  token_.space = resolveElement(parts.prefix, parts.local);
  token_.afterCharacterData = afterCharacterData;
  for (XmlTokenAttr& a : attrs_) {
    a.space = resolveAttribute(a.prefix, a.local);
    // A prefix bound to the namespace name "xmlns" makes a declaration of the prefix table too.
    if (a.space == kXmlnsName && a.declared == kNoName) {
      a.declared = names.intern(ReadStoredText(texts.begin() + a.entryAt + 4).text);
    }
  }
  token_.attributes = attrs_;
  token_.listEnd = at;
  pendingEnd_ = empty;
  return Status::Token;
}

XmlTokenizer::Status XmlTokenizer::emptyElementEnd() {
  pendingEnd_ = false;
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
    if (colon != std::string_view::npos &&
        written.find(':', colon + 1) != std::string_view::npos) {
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
  const NamespaceBindings::Open& element = bindings_.innermost();
  const NamespaceBindings::Open closed = element;
  bindings_.popElement();
  token_.kind = XmlTokenKind::EndTag;
  token_.name = closed.name;
  token_.prefix = closed.prefix;
  token_.local = closed.local;
  return Status::Token;
}

}  // namespace svgfill::xmltree
