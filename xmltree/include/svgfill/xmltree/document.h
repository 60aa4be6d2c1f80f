// Reading a document into a tree, and writing a tree back out as text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "svgfill/byte_source.h"
#include "svgfill/error.h"
#include "svgfill/output_sink.h"
#include "svgfill/xmltree/node.h"

namespace svgfill::xmltree {

class Arena;
class TextStore;

// Owns one tree: its document node, every node below and beside it, and all of their strings.
// Destroying it releases the whole tree at once, however deep or wide.
class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The node of kind Document at the root of the tree.
  [[nodiscard]] XmlNode* root() noexcept { return &root_; }
  [[nodiscard]] const XmlNode* root() const noexcept { return &root_; }

  // Copies `text` into the tree's own storage, so that it can be stored in a node field.
  [[nodiscard]] std::string_view keep(std::string_view text);

  // The storage of nodes and names, and of the texts they hold; for the reader and writer.
  [[nodiscard]] Arena& arena() noexcept { return *arena_; }
  [[nodiscard]] TextStore& texts() noexcept { return *texts_; }

 private:
  std::unique_ptr<Arena> arena_;
  std::unique_ptr<TextStore> texts_;
  XmlNode root_;
};

// The outcome of ParseDocument: a document and no error, or no document and the error.
struct ParseResult {
  std::unique_ptr<Document> document;
  Error err;
};

// Reads `stream` to its end, or to its first error, into a tree. The stream is not closed.
[[nodiscard]] ParseResult ParseDocument(ByteSource& stream);

// The outcome of writing a document into memory: the whole text, or no text and the error.
struct OutputResult {
  std::string text;
  Error err;  // OutOfMemory when the text could not be held; otherwise empty
};

// Writes `node` and its subtree as text; for the document node, each of its children in order.
[[nodiscard]] OutputResult OutputDocument(const XmlNode& node);

// Writes the same text to `sink` in pieces, as it is formed; the tree is not changed. Returns
// false when the sink refused a piece (nothing is written after it). Allocates nothing itself.
[[nodiscard]] bool OutputDocument(const XmlNode& node, OutputSink& sink);

// Writes a whole document as OutputDocument does and destroys it, handing back the memory of
// its texts as the writing passes them, so that the tree and the text never both hold the whole
// document. The document must have been built by ParseDocument.
[[nodiscard]] OutputResult OutputAndReleaseDocument(std::unique_ptr<Document> document);

}  // namespace svgfill::xmltree
