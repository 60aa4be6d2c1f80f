// The XML declaration's tests: its version, and the encoding it names, which switches the rest
// of the reading to a decoder.
#include <memory>
#include <string>

#include "charset/charset.h"
#include "svgfill/xmltree/names.h"
#include "read/tokenizer.h"

namespace svgfill::xmltree {

namespace {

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

}  // namespace

XmlTokenizer::Scan XmlTokenizer::declarationTests(std::string_view content, bool& decodedAfter) {
  std::string_view version = DeclarationValue("version", content);
  if (!version.empty() && version != "1.0") {
    error_ = Error(
        ErrorKind::Version,
        "xml: unsupported version " + QuoteString(version) + "; only version 1.0 is supported", 0,
        position());
    return Scan::Failed;
  }
  std::string_view encoding = DeclarationValue("encoding", content);
  if (encoding.empty() || IsUtf8Label(encoding)) return Scan::Ok;
  return switchCharset(encoding, decodedAfter);
}

XmlTokenizer::Scan XmlTokenizer::switchCharset(std::string_view label, bool& decodedAfter) {
  // Every switch stacks one more decoder that all later text passes through, and each may make
  // that text longer: a document of many short declarations would grow out of all proportion.
  if (decoders_.size() >= kMaxCharsetSwitches) {
    error_ = Error(ErrorKind::Charset,
                   "xml: opening charset " + QuoteString(label) + ": more than " +
                       std::to_string(kMaxCharsetSwitches) +
                       " switches of character set in one document",
                   0, position());
    return Scan::Failed;
  }
  // The decoder reads on from here.
  cursor_.handOver();
  charset::OpenResult opened = charset::OpenDecodingReader(label, cursor_.input());
  if (opened.err) {
    error_ = Error(ErrorKind::Charset,
                   "xml: opening charset " + QuoteString(label) + ": " + opened.err.message(), 0,
                   position());
    return Scan::Failed;
  }
  buffers_.push_back(std::make_unique<InputBuffer>(*opened.reader));
  decoders_.push_back(std::move(opened.reader));
  cursor_.switchTo(*buffers_.back());
  const charset::Encoding* encoding = charset::LookupEncoding(label);
  decodedAfter = encoding != nullptr && encoding->kind != charset::DecoderKind::Utf8;
  return Scan::Ok;
}

}  // namespace svgfill::xmltree
