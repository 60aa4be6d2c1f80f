// Reading a document into a tree, changing it, and writing it back out as text.
//
// Threads: every call works on its own stream and its own tree, and the library keeps no
// mutable state of its own, so calls on different streams and trees may run in several
// threads at once. A Document, with all of its nodes, is used by one thread at a time, and so
// is a ByteSource or an OutputSink.
// Memory: when an allocation fails inside ParseDocument, OutputDocument or WriteDocument, the
// call comes back with an Error of kind ErrorKind::OutOfMemory and the message "out of memory"
// (the OutputDocument that writes to a sink, with false); nothing is thrown past it and nothing
// aborts.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "svgfill/byte_source.h"
#include "svgfill/error.h"
#include "svgfill/export.h"
#include "svgfill/output_sink.h"
#include "svgfill/xmltree/node.h"

namespace svgfill::xmltree {

struct DocumentStorage;
namespace detail {
struct DocumentAccess;
}

// Owns one tree: its document node, every node below and beside it, and all of their texts.
// Destroying it releases the whole tree at once, however deep or wide. One thread at a time may
// use a document and its nodes.
class SVGFILL_API Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The node of kind Document at the root of the tree.
  [[nodiscard]] XmlNode root() noexcept { return XmlNode(this, 0); }
  // The node numbered `index` (see XmlNode::index), which must be below nodeCount().
  [[nodiscard]] XmlNode nodeAt(std::uint32_t index) noexcept { return XmlNode(this, index); }
  // How many nodes the tree has, the document node among them.
  [[nodiscard]] std::uint32_t nodeCount() const noexcept;

  // Changes to the tree. Each copies the text it is given; a node's earlier text is no longer
  // valid afterwards. Setting the same node or attribute again reuses the memory of the last
  // change, so a tree can be changed and written any number of times in bounded memory.
  // Errors: OutOfMemory when the copy could not be made; the tree is then as it was.
  //
  // Sets `node`'s data: an element's local name (its prefix and namespace stay), a declaration's
  // target, or the text of a Text, CData, Comment or Directive node. The document node has none.
  [[nodiscard]] Error setData(XmlNode node, std::string_view data);
  // Sets the value of the first attribute of `element` whose recorded prefix is `attr.space` and
  // whose local name is `attr.local`, or adds `attr` after its last attribute.
  [[nodiscard]] Error setAttribute(XmlNode element, const XmlAttr& attr);
  // Sets the value of the attribute at `index` (below its count) of `element`.
  [[nodiscard]] Error setAttributeValue(XmlNode element, std::size_t index, std::string_view value);
  // Adds `added` after the last attribute of `element`, in order, in one step.
  [[nodiscard]] Error appendAttributes(XmlNode element, std::span<const XmlAttr> added);
  // Adds a node of `kind` (Text, CData, Comment or Directive) with `data` as the last child of
  // `parent`, an element; returns it, or no node when memory ran out (the tree is as it was).
  [[nodiscard]] XmlNode appendChild(XmlNode parent, NodeKind kind, std::string_view data);
  // A CDATA node becomes a Text node with the same data (written escaped, and trimmed where
  // xml:space says); other nodes stay as they are.
  void makeText(XmlNode node) noexcept;

 private:
  friend struct detail::DocumentAccess;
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
[[nodiscard]] SVGFILL_API ParseResult ParseDocument(ByteSource& stream);

// The outcome of writing a document into memory: the whole text, or no text and the error.
struct OutputResult {
  std::string text;
  Error err;  // OutOfMemory when the text could not be held; otherwise empty
};

// Writes `node` and its subtree as text; for the document node, each of its children in order.
[[nodiscard]] SVGFILL_API OutputResult OutputDocument(XmlNode node);

// Writes the same text to `sink` in pieces, as it is formed; the tree is not changed. The writer
// takes a buffer of 64 KiB and, for a tree deeper than 4096 levels, a bit for every further
// level, all before it writes. Errors: Write ("the output refused the document") when the sink
// refused a piece, after which nothing more is written (the sink keeps the reason);
// OutOfMemory when the writer's own memory could not be had, and then nothing is written.
[[nodiscard]] SVGFILL_API Error WriteDocument(XmlNode node, OutputSink& sink);

// The same, false for either failure.
[[nodiscard]] SVGFILL_API bool OutputDocument(XmlNode node, OutputSink& sink);

// Writes a whole document as OutputDocument does and destroys it, handing back the memory of
// its texts as the writing passes them, so that the tree and the text never both hold the whole
// document.
[[nodiscard]] SVGFILL_API OutputResult OutputAndReleaseDocument(std::unique_ptr<Document> document);

}  // namespace svgfill::xmltree
