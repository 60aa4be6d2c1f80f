// The strict XML tokenizer: turns the bytes of a document into tokens, resolves namespaces and
// refuses malformed input with the exact description and line.
//
// It reads the input buffer in place, taking each byte once; runs of bytes that no rule needs
// to look at one by one (text, names, white space) are scanned sixteen at a time. Texts go
// straight into the document's text store as they are read. The tokenizer keeps the grammar;
// what it stands on has a room of its own:
//   byte_cursor.h              the read position and the line count: the one place that moves
//                              either
//   name_reader.cpp            names: the run of name bytes, the name test, the name table and
//                              the cache of recent names
//   attribute_predictor.cpp    the attribute names expected on an element of a name seen before
//   short_value.h              the usual attribute value, read in one step
// and the grammar is split by concern:
//   tokenizer.cpp              the dispatch on the first bytes of a token, errors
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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "read/attribute_predictor.h"
#include "read/byte_cursor.h"
#include "read/input_buffer.h"
#include "read/name_reader.h"
#include "tree/namespace_bindings.h"
#include "svgfill/error.h"
#include "read/xml_token.h"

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
    return static_cast<long long>(cursor_.position());
  }

 private:
  // The outcome of reading a part of a token.
  enum class Scan : unsigned char {
    Ok,      // read
    Absent,  // not there (no name byte where a name may stand); nothing was taken
    Failed,  // error_ is set
  };

  // The next byte, taken; at the end of the input the error is "unexpected EOF".
  Scan next(int& c) {
    c = cursor_.peek();
    if (c < 0) [[unlikely]]
      return failInput(c);
    cursor_.take(c);
    return Scan::Ok;
  }
  Scan failInput(int c);
  Scan syntaxError(std::string_view description);

  // A name, taken, by the name reader; its refusals as errors.
  Scan name(NameId& id, std::string_view& written);
  Scan nameRun(std::string_view& written);
  Scan nameOutcome(NameReader::Result r, std::string_view written);

  // An attribute of the usual shape (white space before it, the name that stood in the same place
  // on the last element of the same name, "=" and a quote right after it), taken whole with its
  // entry written at `at`: Ok, or Failed for a refused value. Absent when it is not of that
  // shape; then nothing was taken.
  Scan expectedAttribute(std::size_t& at, const AttributePredictor::Places* places);
  XmlTokenAttr& addAttribute() {
    if (attrCount_ == attrs_.size()) [[unlikely]]
      growAttributes();
    return attrs_[attrCount_++];
  }
  void growAttributes();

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
  bool quickReference(std::size_t& at, bool& refused, std::uint32_t& problem);
  NameId resolveElement(NameId prefix, NameId local) const;

  ByteCursor cursor_;
  DocumentStorage& storage_;
  NameReader nameReader_;
  AttributePredictor predictor_;
  Error error_;
  XmlToken token_;
  NamespaceBindings bindings_;

  bool afterCharacterData_ = false;  // the "<" that begins the next token was read already
  bool pendingEnd_ = false;          // an empty-element tag's end tag comes next

  std::string content_;              // a processing instruction's content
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

  // Inputs added by switches of character set; they live until the reading ends.
  std::vector<std::unique_ptr<charset::DecodingReader>> decoders_;
  std::vector<std::unique_ptr<InputBuffer>> buffers_;
};

}  // namespace svgfill::xmltree
