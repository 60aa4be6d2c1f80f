// The tokenizer's dispatch on the first bytes of a token, and what every kind of token uses:
// bytes, names, white space and errors.
#include "tokenizer.h"

#include <cstring>
#include <string>

#include "byte_scan.h"
#include "charset/charset.h"
#include "document_storage.h"
#include "text_check.h"

namespace svgfill::xmltree {

namespace {

constexpr bool IsNameByte(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '.' || c == '-' || c >= 0x80;
}

constexpr bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

XmlTokenizer::XmlTokenizer(InputBuffer& input, DocumentStorage& storage)
    : input_(&input),
      p_(input.next()),
      end_(input.end()),
      storage_(storage),
      xmlnsLocal_(kXmlnsName) {}

XmlTokenizer::~XmlTokenizer() = default;

int XmlTokenizer::refill() {
  input_->takeTo(p_);
  const bool more = input_->refill();
  p_ = input_->next();
  end_ = input_->end();
  if (!more) return input_->error() ? kFailed : kEnd;
  return *p_;
}

XmlTokenizer::Scan XmlTokenizer::syntaxError(std::string_view description) {
  std::string message = "XML syntax error on line ";
  message += std::to_string(line_);
  message += ": ";
  message += description;
  error_ = Error(ErrorKind::Syntax, std::move(message), line_, position());
  return Scan::Failed;
}

XmlTokenizer::Scan XmlTokenizer::failInput(int c) {
  if (c == kEnd) return syntaxError("unexpected EOF");
  error_ = input_->error();
  return Scan::Failed;
}

void XmlTokenizer::skipSpaceRun() {
  for (;;) {
    if (p_ < end_) {
      if (!IsSpace(*p_)) return;
      const scan::Stop s =
          scan::SkipUntil(p_, static_cast<std::size_t>(end_ - p_), scan::WhiteSpaceEnds{});
      p_ += s.at;
      line_ += static_cast<long long>(s.lines);
      if (p_ < end_) return;
    }
    if (refill() < 0) return;  // the caller's next byte reports the end
  }
}

// The longest run of name bytes, in place when the block holds all of it and the byte after it.
// The byte that ends the name is not taken; the input must not end before it.
XmlTokenizer::Scan XmlTokenizer::readName(std::string_view& out) {
  const int c = peek();
  if (c < 0) return failInput(c);
  if (!IsNameByte(c)) return Scan::Absent;
  const unsigned char* start = p_;
  // Name bytes hold no line feed.
  p_ += scan::SkipUntil(p_, static_cast<std::size_t>(end_ - p_), scan::NameEnds{}).at;
  if (p_ < end_) [[likely]] {
    out = {reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start)};
    return Scan::Ok;
  }
  name_.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
  for (;;) {
    const int more = refill();
    if (more < 0) return failInput(more);
    start = p_;
    p_ += scan::SkipUntil(p_, static_cast<std::size_t>(end_ - p_), scan::NameEnds{}).at;
    name_.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
    if (p_ < end_) break;
  }
  out = name_;
  return Scan::Ok;
}

void XmlTokenizer::cacheName(std::string_view written, NameId id, const NameShape* shape) {
  if (written.size() > kMaxCachedName) return;
  const NameTable::Parts parts = shape != nullptr
                                     ? storage_.names.parts(id, shape->colons, shape->firstColon)
                                     : storage_.names.parts(id);
  if (parts.manyColons) return;
  CachedName c;
  if (shape != nullptr) {  // found by the block scan: 32 bytes are readable
    LoadNameWords(reinterpret_cast<const unsigned char*>(written.data()),
                  static_cast<unsigned>(written.size()), c.words);
  } else {
    std::memset(c.words, 0, sizeof c.words);  // the bytes after the name must be zero
    std::memcpy(c.words, written.data(), written.size());
  }
  c.size = static_cast<std::uint32_t>(written.size());
  c.id = id;
  c.prefix = parts.prefix;
  c.local = parts.local;
  nameCache_[NameCacheSlot(c.words, written.size())] = c;
}

// A name, tested by the XML name rule and kept in the document's table.
XmlTokenizer::Scan XmlTokenizer::name(NameId& id, std::string_view& written) {
  if (end_ - p_ >= 48) [[likely]] {
    const unsigned size = NameSize(p_);
    if (size - 1 < kMaxCachedName) {
      // The whole name and the byte after it lie in the block: it is taken in place, recent or
      // not, and not scanned again.
      written = {reinterpret_cast<const char*>(p_), size};
      if (const CachedName* c = cachedName(p_, size)) {
        id = c->id;
        p_ += size;
        return Scan::Ok;
      }
      const NameShape shape = ShapeOf(p_, size);
      p_ += size;
      return newName(id, written, &shape);
    }
  }
  const Scan s = readName(written);
  if (s != Scan::Ok) return s;
  return newName(id, written);
}

XmlTokenizer::Scan XmlTokenizer::newName(NameId& id, std::string_view written,
                                         const NameShape* shape) {
  NameTable& names = storage_.names;
  const NameTable::Found found = names.lookup(written);
  id = found.id;
  if (id == kNoName || !names.isName(id)) {
    if (shape != nullptr ? !IsXmlNameRun(written, shape->ascii) : !IsXmlNameRun(written)) {
      std::string description = "invalid XML name: ";
      description += written;
      return syntaxError(description);
    }
    if (id == kNoName) id = names.addNew(written, found.hash);
    names.markName(id);
  }
  cacheName(written, id, shape);
  return Scan::Ok;
}

XmlTokenizer::Status XmlTokenizer::readToken() {
  if (pendingEnd_) return emptyElementEnd();
  const bool afterCharacterData = afterCharacterData_;
  afterCharacterData_ = false;
  int c = peek();
  if (c < 0) {
    if (c == kEnd && !bindings_.hasOpenElement()) return Status::End;
    failInput(c);
    return Status::Failed;
  }
  if (c != '<') return characterData();
  take(c);
  c = peek();
  if (c < 0) {
    failInput(c);
    return Status::Failed;
  }
  switch (c) {
    case '/':
      take(c);
      return endTag();
    case '?':
      take(c);
      return processingInstruction();
    case '!':
      take(c);
      if (next(c) != Scan::Ok) return Status::Failed;
      if (c == '-') return comment();
      if (c == '[') return cdataSection();
      return directive(c);
    default:
      // The name of the start tag begins with this byte.
      return startTag(afterCharacterData);
  }
}

}  // namespace svgfill::xmltree
