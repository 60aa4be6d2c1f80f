// Reading a document into a tree, changing it, and writing it back out as text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "svgfill/byte_source.h"
#include "svgfill/error.h"
#include "svgfill/output_sink.h"
#include "svgfill/xmltree/node.h"

namespace svgfill::xmltree {

struct DocumentStorage;

// Owns one tree: its document node, every node below and beside it, and all of their texts.
// Destroying it releases the whole tree at once, however deep or wide. One thread at a time may
// use a document and its nodes.
class Document : public detail::TreeCore {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The node of kind Document at the root of the tree.
  [[nodiscard]] XmlNode root() noexcept { return XmlNode(this, 0); }

  // Changes to the tree. Each copies the text it is given; a node's earlier text is no longer
  // valid afterwards. Setting the same node or attribute again reuses the memory of the last
  // change, so a tree can be changed and written any number of times in bounded memory.
  //
  // Sets `node`'s data: an element's local name (its prefix and namespace stay), a declaration's
  // target, or the text of a Text, CData, Comment or Directive node. The document node has none.
  void setData(XmlNode node, std::string_view data);
  // Sets the value of the first attribute of `element` whose recorded prefix is `attr.space` and
  // whose local name is `attr.local`, or adds `attr` after its last attribute.
  void setAttribute(XmlNode element, const XmlAttr& attr);
  // Adds a node of `kind` (Text, CData, Comment or Directive) with `data` as the last child of
  // `parent`, an element; returns it.
  XmlNode appendChild(XmlNode parent, NodeKind kind, std::string_view data);

  // The reader's and the writer's view of the storage.
  [[nodiscard]] DocumentStorage& storage() noexcept { return *storage_; }
  [[nodiscard]] const DocumentStorage& storage() const noexcept { return *storage_; }

 private:
  std::unique_ptr<DocumentStorage> storage_;
};

// The outcome of ParseDocument: a document and no error, or no document and the error.
struct ParseResult {
  std::unique_ptr<Document> document;
  Error err;
};

// Reads `stream` to its end, or to its first error, into a tree. The stream is not closed.
// Errors: the stream's read errors unchanged; syntax, version, charset and document errors of
// the reader; OutOfMemory when memory runs out (nothing is thrown).
[[nodiscard]] ParseResult ParseDocument(ByteSource& stream);

// The outcome of writing a document into memory: the whole text, or no text and the error.
struct OutputResult {
  std::string text;
  Error err;  // OutOfMemory when the text could not be held; otherwise empty
};

// Writes `node` and its subtree as text; for the document node, each of its children in order.
[[nodiscard]] OutputResult OutputDocument(XmlNode node);

// Writes the same text to `sink` in pieces, as it is formed; the tree is not changed. Returns
// false when the sink refused a piece (nothing is written after it). Allocates nothing itself.
[[nodiscard]] bool OutputDocument(XmlNode node, OutputSink& sink);

// Writes a whole document as OutputDocument does and destroys it, handing back the memory of
// its texts as the writing passes them, so that the tree and the text never both hold the whole
// document.
[[nodiscard]] OutputResult OutputAndReleaseDocument(std::unique_ptr<Document> document);

}  // namespace svgfill::xmltree
