// Places one node per token: the nesting counter, the declaration added before the first
// element, the prefix table, and the kinds told apart by the recorded bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "prefix_table.h"
#include "raw_byte_recorder.h"
#include "string_interner.h"
#include "text_store.h"
#include "svgfill/xmltree/document.h"
#include "svgfill/error.h"
#include "xml_token.h"

namespace svgfill::xmltree {

// The word that leads the reader's own messages.
inline constexpr std::string_view kReaderName = "xmltree";

class TreeBuilder {
 public:
  TreeBuilder(Document& document, const RawByteRecorder& recorder);

  // Adds the token to the tree; false with error() set when the document is refused.
  [[nodiscard]] bool add(const XmlToken& token);
  // After the last token: the document must hold an element under the document node.
  [[nodiscard]] bool finish();
  [[nodiscard]] Error takeError() noexcept { return std::move(error_); }

 private:
  bool startTag(const XmlToken& token);
  void characterData(const XmlToken& token);
  void processingInstruction(const XmlToken& token);
  void simpleNode(NodeKind kind, std::string_view data);

  XmlNode* makeNode(NodeKind kind, std::string_view data);
  void place(XmlNode* node);
  void appendChild(XmlNode* parent, XmlNode* node);
  void appendSibling(XmlNode* anchor, XmlNode* node);
  void addDeclarationBeforeFirstElement();

  Document& document_;
  Arena& arena_;
  TextStore& texts_;
  const RawByteRecorder& recorder_;
  StringInterner names_;
  PrefixTable prefixes_;
  XmlNode* prev_;
  XmlNode* besideTail_;  // the last node of the chain beside the document node
  std::int64_t level_ = 0;
  bool hasElement_ = false;
  Error error_;
};

}  // namespace svgfill::xmltree
