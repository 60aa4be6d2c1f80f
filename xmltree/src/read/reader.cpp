// Reading a document: the byte stream goes through a 4096-byte input buffer into the tokenizer
// (which switches to a decoding reader when the XML declaration names another encoding), and
// the tree builder places one node for each token. The first error ends the reading and comes
// back unchanged; the partial tree goes with it.
#include <memory>
#include <new>
#include <stdexcept>

#include "tree/document_storage.h"
#include "read/input_buffer.h"
#include "svgfill/xmltree/document.h"
#include "read/tokenizer.h"
#include "read/tree_builder.h"

namespace svgfill::xmltree {

namespace {

ParseResult ReadDocument(ByteSource& stream) {
  auto document = std::make_unique<Document>();
  auto input = std::make_unique<InputBuffer>(stream);
  XmlTokenizer tokenizer(*input, StorageOf(*document));
  TreeBuilder builder(*document);
  for (;;) {
    const XmlTokenizer::Status status = tokenizer.readToken();
    if (status == XmlTokenizer::Status::End) break;
    if (status == XmlTokenizer::Status::Failed) return {nullptr, tokenizer.takeError()};
    if (!builder.add(tokenizer.token(), tokenizer.position())) {
      return {nullptr, builder.takeError()};
    }
  }
  if (!builder.finish(tokenizer.position())) return {nullptr, builder.takeError()};
  return {std::move(document), {}};
}

}  // namespace

ParseResult ParseDocument(ByteSource& stream) {
  // Whatever was built is released on the way out, before the error is made.
  try {
    return ReadDocument(stream);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return {nullptr, OutOfMemoryError()};
}

}  // namespace svgfill::xmltree
