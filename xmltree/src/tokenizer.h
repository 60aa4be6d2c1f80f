// The strict XML tokenizer: reads one byte at a time from the recorder, holds back at most one
// byte, resolves namespaces and refuses malformed input with the exact description and line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input_buffer.h"
#include "namespace_bindings.h"
#include "raw_byte_recorder.h"
#include "svgfill/byte_source.h"
#include "svgfill/error.h"
#include "xml_token.h"

namespace svgfill::xmltree {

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

  explicit XmlTokenizer(RawByteRecorder& recorder);
  ~XmlTokenizer();
  XmlTokenizer(const XmlTokenizer&) = delete;
  XmlTokenizer& operator=(const XmlTokenizer&) = delete;

  // Reads the next token (then see token()), the end of the input, or the first error (then
  // see error()). Not called again after End or Failed.
  [[nodiscard]] Status readToken();
  [[nodiscard]] const XmlToken& token() const noexcept { return token_; }
  [[nodiscard]] Error takeError() noexcept { return std::move(error_); }

 private:
  // A raw name as written, split at its colon: offsets into the byte store it was read into.
  struct RawName {
    std::size_t offset = 0;
    std::size_t prefixSize = 0;  // 0 when the name has no prefix
    std::size_t localOffset = 0;
    std::size_t localSize = 0;
  };
  struct RawAttr {
    RawName name;
    std::size_t valueOffset = 0;
    std::size_t valueSize = 0;
  };

  int getc() {
    int c;
    if (held_ >= 0) {
      c = held_;
      held_ = -1;
    } else {
      c = recorder_.readByte();
      if (c < 0) return c;
    }
    if (c == '\n') ++line_;
    return c;
  }
  void ungetc(int c) {
    held_ = c;
    if (c == '\n') --line_;
  }
  // A byte that must be there: at the end of the input the error is "unexpected EOF".
  bool mustGetc(int& c) {
    c = getc();
    if (c >= 0) [[likely]]
      return true;
    failInput(c);
    return false;
  }
  void failInput(int c);
  bool syntaxError(std::string description);

  void skipSpace();
  bool readName(std::string& out);
  bool name(std::string& out, std::size_t& size);
  bool qualifiedName(std::string& out, RawName& raw);
  bool text(int quote, bool cdata, std::string& out);
  bool reference(std::string& out);

  Status startTag();
  Status endTag();
  Status emptyElementEnd();
  Status closeElement(std::string_view prefix, std::string_view local);
  Status processingInstruction();
  Status comment();
  Status cdataSection();
  Status directive(int first);
  bool declarationTests(std::string_view content, bool& decodedAfter);
  bool switchCharset(std::string_view label, bool& decodedAfter);

  std::string_view rawPrefix(const std::string& store, const RawName& n) const {
    return std::string_view(store).substr(n.offset, n.prefixSize);
  }
  std::string_view rawLocal(const std::string& store, const RawName& n) const {
    return std::string_view(store).substr(n.localOffset, n.localSize);
  }
  std::string_view resolveElement(std::string_view prefix, std::string_view local) const;
  std::string_view resolveAttribute(std::string_view prefix, std::string_view local) const;

  RawByteRecorder& recorder_;
  long long line_ = 1;
  int held_ = -1;
  Error error_;
  XmlToken token_;
  NamespaceBindings bindings_;

  bool pendingEnd_ = false;    // an empty-element tag's end tag comes next
  std::string pendingName_;    // its name as written
  std::size_t pendingPrefixSize_ = 0;

  std::string text_;           // character data, comments, directives, PI content
  std::string tag_;            // names and values of the current tag
  std::string target_;         // PI target
  std::string endSpace_;       // an end tag's resolved namespace
  std::vector<RawAttr> rawAttrs_;
  std::vector<XmlTokenAttr> attrs_;

  // Inputs added by switches of character set; they live until the reading ends.
  std::vector<std::unique_ptr<charset::DecodingReader>> decoders_;
  std::vector<std::unique_ptr<InputBuffer>> buffers_;
};

}  // namespace svgfill::xmltree
