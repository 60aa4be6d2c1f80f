// The strict XML tokenizer: turns the bytes of a document into tokens, resolves namespaces and
// refuses malformed input with the exact description and line.
//
// It reads the input buffer in place, taking each byte once; runs of bytes that no rule needs
// to look at one by one (text, names, white space) are scanned sixteen at a time. Texts go
// straight into the document's text store as they are read. The work is split by concern:
//   tokenizer.cpp              the dispatch on the first bytes of a token, names, white space,
//                              errors
//   tokenizer_tags.cpp         start tags with their attributes, end tags, namespace bindings
//   tokenizer_text.cpp         character data, attribute values, CDATA sections, references,
//                              the test of allowed characters
//   tokenizer_markup.cpp       comments, processing instructions, directives
//   tokenizer_declaration.cpp  the XML declaration's tests and the switch of character set
//
// What the reader's rules look at in the bytes read for a token (the first 4096 of them) comes
// down to two facts, which the tokens carry: whether a start tag's "<" was read with the
// character data before it, and whether the bytes of character data begin like a CDATA section.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_scan.h"
#include "input_buffer.h"
#include "namespace_bindings.h"
#include "svgfill/error.h"
#include "xml_token.h"

namespace svgfill::xmltree {

struct DocumentStorage;

namespace charset {
class DecodingReader;
}

class XmlTokenizer {
 public:
  enum class Status : unsigned char { Token, End, Failed };

  // The most declarations that may switch the character set of one document. Each switch can
  // make the text after it up to three times longer (a byte becomes up to three bytes of UTF-8),
  // so the bound keeps a small file from growing without measure.
  static constexpr std::size_t kMaxCharsetSwitches = 3;
  // How far a text is read past the character that refused it, to find an error after it that
  // is reported first: beyond that the refusal is reported at once.
  static constexpr std::uint64_t kMaxRefusedText = std::uint64_t{64} << 20;

  XmlTokenizer(InputBuffer& input, DocumentStorage& storage);
  ~XmlTokenizer();
  XmlTokenizer(const XmlTokenizer&) = delete;
  XmlTokenizer& operator=(const XmlTokenizer&) = delete;

  // Reads the next token (then see token()), the end of the input, or the first error (then
  // see takeError()). Not called again after End or Failed.
  [[nodiscard]] Status readToken();
  [[nodiscard]] const XmlToken& token() const noexcept { return token_; }
  [[nodiscard]] Error takeError() noexcept { return std::move(error_); }
  // Bytes taken so far; where an error that the builder finds stands.
  [[nodiscard]] long long position() const noexcept {
    return static_cast<long long>(offsetBase_ + input_->positionOf(p_));
  }

 private:
  // The outcome of reading a part of a token.
  enum class Scan : unsigned char {
    Ok,      // read
    Absent,  // not there (no name byte where a name may stand); nothing was taken
    Failed,  // error_ is set
  };
  // Recent names of up to 31 bytes, with the ids they have: the same few names stand on every
  // tag. A name's slot is chosen by a hash of its bytes; a name that is not here is looked up in
  // the document's table, which is what decides.
  // An empty entry has size 0, which no name has; the rest is read only once the size matched,
  // so a new cache clears nothing else.
  struct CachedName {
    std::uint64_t words[4];  // its bytes, zero after them
    std::uint32_t size = 0;
    NameId id;
    NameId prefix;  // its parts as a qualified name (it has at most one colon)
    NameId local;
  };
  static constexpr std::size_t kNameCacheSize = 256;
  static constexpr int kEnd = -1;     // no byte: the input has ended
  static constexpr int kFailed = -2;  // no byte: the input failed

  // The next byte without taking it, reading another block when this one is used up.
  int peek() {
    if (p_ < end_) [[likely]]
      return *p_;
    return refill();
  }
  int refill();
  // Takes the byte that peek() returned.
  void take(int c) {
    ++p_;
    if (c == '\n') ++line_;
  }
  // The next byte, taken; at the end of the input the error is "unexpected EOF".
  Scan next(int& c) {
    c = peek();
    if (c < 0) [[unlikely]]
      return failInput(c);
    take(c);
    return Scan::Ok;
  }
  Scan failInput(int c);
  Scan syntaxError(std::string_view description);
  Status failed() const { return Status::Failed; }

  // Skips space, tab, line feed and carriage return.
  void skipSpace() {
    if (p_ + 1 < end_) [[likely]] {
      if (*p_ != ' ' && *p_ > '\r') return;  // the usual case after a name or value
      if (*p_ == ' ' && p_[1] != ' ' && p_[1] > '\r') {
        ++p_;  // and before an attribute: one space
        return;
      }
    }
    skipSpaceRun();
  }
  void skipSpaceRun();
  Scan readName(std::string_view& out);
  // A name, taken: a recent one from the cache when it lies in the block with the byte after
  // it, any other through the document's table (newName).
  Scan name(NameId& id, std::string_view& written);
  // What the block scan of a name that lies in the block finds besides its size: whether it has
  // a byte beyond ASCII, and its colons.
  struct NameShape {
    bool ascii;
    unsigned colons;
    unsigned firstColon;  // when there are colons
  };
  // The shape of the `size` (1..31) bytes at `p`, which has 32 readable bytes.
  static NameShape ShapeOf(const unsigned char* p, unsigned size) {
    const unsigned head = size < 16 ? size : 16;
    const scan::Block a = scan::Block::Load(p);
    const scan::Mask colons = a.eq(':').before(head);
    NameShape shape{!a.high().before(head).any(), colons.count(),
                    colons.any() ? colons.first() : 0};
    if (size > 16) {
      const scan::Block b = scan::Block::Load(p + 16);
      const scan::Mask more = b.eq(':').before(size - 16);
      if (shape.colons == 0 && more.any()) shape.firstColon = 16 + more.first();
      shape.colons += more.count();
      shape.ascii = shape.ascii && !b.high().before(size - 16).any();
    }
    return shape;
  }
  // The name just taken, `written`, which the cache did not hold: tested, found or added. Its
  // shape when the block scan found it, or null.
  Scan newName(NameId& id, std::string_view written, const NameShape* shape = nullptr);
  static constexpr unsigned kMaxCachedName = 31;
  // The length of the run of name bytes at `p`, which has 32 readable bytes; 32 when it is
  // longer than 31.
  static unsigned NameSize(const unsigned char* p) {
    const scan::Mask first = scan::NameEnds{}(scan::Block::Load(p));
    if (first.any()) return first.first();
    const scan::Mask second = scan::NameEnds{}(scan::Block::Load(p + 16));
    return second.any() ? 16 + second.first() : 32;
  }
  // The cache's entry for the `size` (1..31) bytes at `p`, which has 32 readable bytes, or null.
  const CachedName* cachedName(const unsigned char* p, unsigned size) const {
    std::uint64_t w[4];
    LoadNameWords(p, size, w);
    const CachedName& c = nameCache_[NameCacheSlot(w, size)];
    return c.size == size && c.words[0] == w[0] && c.words[1] == w[1] && c.words[2] == w[2] &&
                   c.words[3] == w[3]
               ? &c
               : nullptr;
  }
  // The `size` (1..31) bytes at `p`, which has 32 readable bytes, as a cache entry keeps them.
  static void LoadNameWords(const unsigned char* p, unsigned size, std::uint64_t (&w)[4]) {
    std::memcpy(w, p, 32);
    // The name's bytes kept, the rest cleared, by a mask of `size` bytes of ones.
    std::uint64_t keep[4];
    std::memcpy(keep, kKeepBytes.data() + 32 - size, 32);
    for (unsigned i = 0; i < 4; ++i) w[i] &= keep[i];
  }
  // 32 bytes of ones, then 32 of zeros: the 32 bytes from 32 - n on keep the first n of a word.
  static constexpr std::array<unsigned char, 64> kKeepBytes = [] {
    std::array<unsigned char, 64> bytes{};
    for (std::size_t i = 0; i < 32; ++i) bytes[i] = 0xFF;
    return bytes;
  }();
  static std::size_t NameCacheSlot(const std::uint64_t* w, std::size_t size) {
    const std::uint64_t h = (w[0] * 0x9E3779B97F4A7C15u) ^ (w[1] * 0xC2B2AE3D27D4EB4Fu) ^
                            (w[2] * 0x165667B19E3779F9u) ^ (w[3] * 0x27D4EB2F165667C5u) ^ size;
    return static_cast<std::size_t>(h >> 56);
  }
  // An attribute of the usual shape (white space before it, the name that stood in the same place
  // on the last element of the same name, "=" and a quote right after it), taken whole with its
  // entry written at `at`: Ok, or Failed for a refused value. Absent when it is not of that
  // shape; then nothing was taken.
  struct ExpectedAttributes;
  Scan quickAttribute(std::size_t& at, const ExpectedAttributes* expected);
  XmlTokenAttr& addAttribute() {
    if (attrCount_ == attrs_.size()) [[unlikely]]
      growAttributes();
    return attrs_[attrCount_++];
  }
  void growAttributes();
  // Remembers the attribute just read as the one expected at its place on `element`.
  void expectAttribute(std::uint32_t element, const XmlTokenAttr& a);
  void cacheName(std::string_view written, NameId id, const NameShape* shape);

  Status startTag(bool afterCharacterData);
  Status endTag();
  Status emptyElementEnd();
  // The end tag of the innermost open element, whose tag has been taken.
  Status closeInnermost();
  Status characterData();
  Status cdataSection();
  Status processingInstruction();
  Status comment();
  Status directive(int first);
  Scan declarationTests(std::string_view content, bool& decodedAfter);
  Scan switchCharset(std::string_view label, bool& decodedAfter);

  enum class TextKind : unsigned char { CharData, DoubleQuoted, SingleQuoted, CData };
  // Reads a text of `kind` into the text store's open region from offset `at` on (a stored
  // text's length field goes first), then tests it; `at` ends after it.
  template <TextKind kind>
  Scan readText(std::size_t& at);
  Scan reference(std::size_t& at, bool& refused, std::uint32_t& problem);
  NameId resolveElement(NameId prefix, NameId local) const;

  InputBuffer* input_;
  const unsigned char* p_;
  const unsigned char* end_;
  DocumentStorage& storage_;
  long long line_ = 1;
  std::uint64_t offsetBase_ = 0;  // bytes taken from the inputs before the current one
  Error error_;
  XmlToken token_;
  NamespaceBindings bindings_;

  bool afterCharacterData_ = false;  // the "<" that begins the next token was read already
  bool pendingEnd_ = false;          // an empty-element tag's end tag comes next

  std::string name_;                 // a name that crosses the end of a block
  std::string content_;              // a processing instruction's content
  std::string target_;               // and its target
  std::size_t firstReference_ = 0;   // where the first reference of the last text stood in it
  std::vector<XmlTokenAttr> attrs_;  // the first attrCount_ are the current tag's
  std::size_t attrCount_ = 0;
  // What the current tag's attributes hold, so that the passes over them that only such
  // attributes need are skipped: a prefix, a namespace declaration.
  static constexpr unsigned kPrefixed = 1;
  static constexpr unsigned kDeclaration = 2;
  unsigned attrKinds_ = 0;
  static unsigned AttrKinds(NameId prefix, NameId local) {
    return (prefix != kEmptyName ? kPrefixed : 0) |
           (prefix == kXmlnsName || local == kXmlnsName ? kDeclaration : 0);
  }
  NameId xmlnsLocal_;  // "xmlns", also as a local name
  // The attributes that elements of each name had last time, in order: the next element of the
  // name most often has the same, so its attribute names are compared rather than looked up.
  // Only `size` is set when a name's entries are made; the rest is written with the size.
  struct ExpectedAttribute {
    unsigned char bytes[32];  // the name, zero after it
    std::uint32_t size = 0;   // 0: nothing expected here
    unsigned kinds;           // AttrKinds of the name
    // The token's attribute as it begins: name, prefix and local part, no namespace yet.
    XmlTokenAttr attr;
  };
  static constexpr std::size_t kExpectedAttributes = 8;
  static constexpr std::size_t kMaxExpectedName = 31;  // longer names are looked up every time
  struct ExpectedAttributes {
    ExpectedAttributes() {}  // user-provided, so that a new one is not cleared first
    ExpectedAttribute at[kExpectedAttributes];
  };
  std::vector<std::uint32_t> expectedOf_;  // by element name as written: index into expected_
  std::vector<ExpectedAttributes> expected_;
  const ExpectedAttributes* expectedFor(NameId element) const {
    return element < expectedOf_.size() && expectedOf_[element] != 0xFFFFFFFF
               ? &expected_[expectedOf_[element]]
               : nullptr;
  }
  CachedName nameCache_[kNameCacheSize];

  // Inputs added by switches of character set; they live until the reading ends.
  std::vector<std::unique_ptr<charset::DecodingReader>> decoders_;
  std::vector<std::unique_ptr<InputBuffer>> buffers_;
};

}  // namespace svgfill::xmltree
