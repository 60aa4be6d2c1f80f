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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

  void skipSpace();
  Scan readName(std::string_view& out);
  Scan name(NameId& id, std::string_view& written);

  Status startTag(bool afterCharacterData);
  Status endTag();
  Status emptyElementEnd();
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
  NameId resolveAttribute(NameId prefix, NameId local) const;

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

  std::string name_;     // a name that crosses the end of a block
  std::string content_;  // a processing instruction's content
  std::string target_;   // and its target
  std::size_t firstReference_ = 0;  // where the first reference of the last text stood in it
  std::vector<XmlTokenAttr> attrs_;
  NameId xmlnsLocal_;    // "xmlns", also as a local name

  // Inputs added by switches of character set; they live until the reading ends.
  std::vector<std::unique_ptr<charset::DecodingReader>> decoders_;
  std::vector<std::unique_ptr<InputBuffer>> buffers_;
};

}  // namespace svgfill::xmltree
