/*
 * Reads a byte source token by token and links one node per token into the document's tree,
 * without ever walking a list of siblings. ReadDocument records the raw bytes of each token, and
 * the builder consults them afterwards for what the token itself does not say: CDATA or plain
 * text, and whether an element was written with its prefix. Position comes from two fields, level_
 * (the depth of the next node) and prev_ (the last element or declaration placed); place()
 * compares them to choose child, sibling or ancestor's sibling. A refused token, a failed read or
 * lack of memory ends in a result without a document.
 */
#include "tree_builder.h"

#include <memory>
#include <string>

#include "input_buffer.h"
#include "tokenizer.h"
#include "text_check.h"

namespace svgfill::xmltree {

namespace {

// True when `bytes` begins with `a`, ":" and `b`.
bool StartsWithQualified(std::span<const unsigned char> bytes, std::string_view a,
                         std::string_view b) {
  // Must come first, as the index of the colon below is not checked: "p" and "a" need at least the
  // three bytes of "p:a".
  if (bytes.size() < a.size() + 1 + b.size()) return false;
  auto text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.substr(0, a.size()) == a && text[a.size()] == ':' &&
         text.substr(a.size() + 1, b.size()) == b;
}

// Letters match in either case, and the leading "<" may be absent from the record. The size tests
// guard the unchecked indexing: nine bytes with "<", eight without.
bool IsCDataRecord(std::span<const unsigned char> bytes) {
  auto upper = [&](std::size_t i) {
    unsigned char c = bytes[i];
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
  };
  auto matches = [&](std::string_view marker, std::size_t offset) {
    for (std::size_t i = 0; i < marker.size(); ++i) {
      if (upper(offset + i) != marker[i]) return false;
    }
    return true;
  };
  if (bytes.size() >= 9 && upper(0) == '<' && matches("![CDATA[", 1)) return true;
  return bytes.size() >= 8 && matches("![CDATA[", 0);
}


}  // namespace

// Both prev_ and besideTail_ start at the document node, so place() and appendSibling() need no
// case for an empty tree.
TreeBuilder::TreeBuilder(Document& document, const RawByteRecorder& recorder)
    : document_(document),
      arena_(document.arena()),
      texts_(document.texts()),
      recorder_(recorder),
      names_(document.arena()),
      prev_(document.root()),
      besideTail_(document.root()) {}

// The node takes its depth from level_ at this moment, so level_ must be right before the call.
// Callers pass interned names, copies in the text store or a literal as `data`, not the token's
// own views.
XmlNode* TreeBuilder::makeNode(NodeKind kind, std::string_view data) {
  XmlNode* node = arena_.make<XmlNode>();
  node->kind = kind;
  node->data = data;
  node->level = level_;
  return node;
}

void TreeBuilder::appendChild(XmlNode* parent, XmlNode* node) {
  node->parent = parent;
  node->nextSibling = nullptr;
  // lastChild is read only when a first child exists; the two are set together here.
  if (parent->firstChild == nullptr) {
    parent->firstChild = node;
    node->prevSibling = nullptr;
  } else {
    parent->lastChild->nextSibling = node;
    node->prevSibling = parent->lastChild;
  }
  parent->lastChild = node;
}

// Appends `node` to the end of the list that `anchor` stands in. For a list with a parent its
// end is the parent's last child; the one list without a parent is the chain beside the
// document node, whose end the builder keeps, so that no list is ever walked.
void TreeBuilder::appendSibling(XmlNode* anchor, XmlNode* node) {
  if (anchor->parent != nullptr) {
    appendChild(anchor->parent, node);
    return;
  }
  // besideTail_ is at first the document node itself, so the first node added here gets that node
  // as its prevSibling.
  node->parent = nullptr;
  node->nextSibling = nullptr;
  node->prevSibling = besideTail_;
  besideTail_->nextSibling = node;
  besideTail_ = node;
}

// Finds the place from the difference in depth. With prev_ at level 1, a node at level 2 becomes
// its child and one at level 1 its sibling. With prev_ at level 4 and a node at level 2, the loop
// climbs one step to level 3, and that node's parent, at level 2, is the anchor. prev_ stays where
// the climb ended, one level below the new node, so a further node at the same depth needs no more
// climbing.
void TreeBuilder::place(XmlNode* node) {
  if (level_ == prev_->level) {
    appendSibling(prev_, node);
  } else if (level_ > prev_->level) {
    appendChild(prev_, node);
  } else {
    for (std::int64_t d = prev_->level - level_; d > 1; --d) prev_ = prev_->parent;
    appendSibling(prev_->parent, node);
  }
}

void TreeBuilder::addDeclarationBeforeFirstElement() {
  XmlNode* declaration = makeNode(NodeKind::Declaration, "xml");
  // makeNode copied level_, which is still 0 here, but a child of the document node stands at
  // level 1.
  declaration->level = 1;
  declaration->attrs = arena_.makeArray<XmlAttr>(1);
  declaration->attrs[0] = XmlAttr{{}, "version", "1.0", {}};
  appendChild(prev_, declaration);
  // With level_ equal to the declaration's level, place() makes the first element its sibling,
  // under the document node.
  level_ = 1;
  prev_ = declaration;
}

bool TreeBuilder::add(const XmlToken& token) {
  switch (token.kind) {
    case XmlTokenKind::StartTag:
      return startTag(token);
    case XmlTokenKind::EndTag:
      // Only the depth changes; prev_ stays on the deeper node until place() climbs from it for
      // the next one.
      --level_;
      return true;
    case XmlTokenKind::CharacterData:
      characterData(token);
      return true;
    case XmlTokenKind::CommentMarkup:
      simpleNode(NodeKind::Comment, token.text);
      return true;
    case XmlTokenKind::ProcessingInstruction:
      processingInstruction(token);
      return true;
    case XmlTokenKind::DirectiveMarkup:
      simpleNode(NodeKind::Directive, token.text);
      return true;
  }
  return true;
}

bool TreeBuilder::startTag(const XmlToken& token) {
  // Level 0 means that neither a start tag nor a processing instruction has come yet; either one
  // raises the level to at least 1, so a document that brings its own declaration gets no second
  // one.
  if (level_ == 0) addDeclarationBeforeFirstElement();
  const std::int64_t level = level_;

  // Declarations enter the prefix table in attribute order.
  for (const XmlTokenAttr& a : token.attributes) {
    if (a.name.local == "xmlns") {
      prefixes_.recordDefault(names_.intern(a.value), level);
    } else if (a.name.space == "xmlns") {
      prefixes_.recordPrefix(names_.intern(a.value), names_.intern(a.name.local), level);
    }
  }

  const std::string_view space = token.name.space;
  // Looked up after the loop above, so that an element can use a namespace that its own attributes
  // declare.
  const PrefixTable::Entry* entry = space.empty() ? nullptr : prefixes_.find(space);
  if (!space.empty() && entry == nullptr) {
    error_ = Error(ErrorKind::InvalidDocument,
                   std::string(kReaderName) + ": invalid XML document, namespace " +
                       std::string(space) + " is missing");
    return false;
  }

  std::span<XmlAttr> attrs = arena_.makeArray<XmlAttr>(token.attributes.size());
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    const XmlTokenAttr& a = token.attributes[i];
    std::string_view attrSpace = names_.intern(a.name.space);
    const PrefixTable::Entry* recorded = prefixes_.find(attrSpace);
    // A recorded namespace is shown by its prefix, any other by the token's own text; namespaceUri
    // keeps the token's text in both cases.
    attrs[i].space = recorded != nullptr ? recorded->prefix : attrSpace;
    attrs[i].local = names_.intern(a.name.local);
    attrs[i].value = texts_.copy(a.value);
    attrs[i].namespaceUri = attrSpace;
  }

  XmlNode* element = makeNode(NodeKind::Element, names_.intern(token.name.local));
  element->namespaceUri = names_.intern(space);
  element->attrs = attrs;
  place(element);
  // Only an element directly under the document node counts for finish().
  if (element->parent == document_.root()) hasElement_ = true;

  // The element keeps the recorded prefix only when it was written with it. A start tag right
  // after character data was recorded without its "<".
  if (entry != nullptr && !entry->prefix.empty()) {
    // For prefix "p" and name "a", both "<p:a" and "p:a" count as written with the prefix. The
    // recorder must still hold this token's bytes, so add() has to run before the next
    // startRecording().
    std::span<const unsigned char> bytes = recorder_.recordedBytes();
    std::string_view local = element->data;
    bool written = StartsWithQualified(bytes, entry->prefix, local) ||
                   (!bytes.empty() && bytes[0] == '<' &&
                    StartsWithQualified(bytes.subspan(1), entry->prefix, local));
    if (written) element->prefix = entry->prefix;
  }

  prev_ = element;
  // What follows belongs inside this element until its end tag lowers the level again.
  level_ = level + 1;
  return true;
}

void TreeBuilder::characterData(const XmlToken& token) {
  NodeKind kind = IsCDataRecord(recorder_.recordedBytes()) ? NodeKind::CData : NodeKind::Text;
  simpleNode(kind, token.text);
}

// prev_ is left alone, since these nodes take no children; the next node still lands behind this
// one because lists are extended at the parent's lastChild.
void TreeBuilder::simpleNode(NodeKind kind, std::string_view data) {
  XmlNode* node = makeNode(kind, texts_.copy(data));
  place(node);
}

// A processing instruction becomes a declaration whose pseudo-attributes come from its
// content split at spaces: each piece that holds name=value, quotes stripped from the value.
void TreeBuilder::processingInstruction(const XmlToken& token) {
  // Puts the declaration under the document node instead of beside it, and keeps startTag from
  // adding another.
  if (level_ == 0) level_ = 1;
  XmlNode* node = makeNode(NodeKind::Declaration, names_.intern(token.target));

  struct Piece {
    std::string_view space, local, value;
  };
  // Refuses a piece without "=" or with nothing before it. From x:y="1" it takes space x, local y
  // and value 1; a value of quotes alone becomes empty, and a colon in first place stays part of
  // the name.
  auto parse = [](std::string_view piece, Piece& out) {
    piece = TrimWhiteSpace(piece);
    std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    std::string_view name = piece.substr(0, eq);
    std::string_view value = piece.substr(eq + 1);
    std::size_t first = value.find_first_not_of("\"'");
    value = first == std::string_view::npos ? std::string_view{} : value.substr(first);
    std::size_t last = value.find_last_not_of("\"'");
    value = last == std::string_view::npos ? std::string_view{} : value.substr(0, last + 1);
    std::size_t colon = name.find(':');
    if (colon != std::string_view::npos && colon != 0) {
      out = {name.substr(0, colon), name.substr(colon + 1), value};
    } else {
      out = {{}, name, value};
    }
    return true;
  };
  // Visits at least one piece, even for empty content. Neighbouring spaces yield empty pieces,
  // which parse() refuses.
  auto forEachPiece = [&](auto&& visit) {
    std::string_view content = token.content;
    for (;;) {
      std::size_t space = content.find(' ');
      visit(content.substr(0, space));
      if (space == std::string_view::npos) break;
      content.remove_prefix(space + 1);
    }
  };

  // Two passes over the same pieces: the first counts, so that the array has exactly the size the
  // second fills. Both must accept the same pieces, or the index would leave the array.
  std::size_t count = 0;
  forEachPiece([&](std::string_view piece) {
    Piece p;
    if (parse(piece, p)) ++count;
  });
  node->attrs = arena_.makeArray<XmlAttr>(count);
  std::size_t i = 0;
  forEachPiece([&](std::string_view piece) {
    Piece p;
    if (!parse(piece, p)) return;
    // The text is written as UTF-8, so a declaration that switched to another decoder must
    // not go on naming the encoding it was read in.
    if (token.decodedAfter && p.space.empty() && p.local == "encoding") p.value = "UTF-8";
    node->attrs[i++] = XmlAttr{names_.intern(p.space), names_.intern(p.local), arena_.copy(p.value), {}};
  });

  place(node);
  // level_ is unchanged, so the next node of this depth becomes a sibling of the declaration, not
  // its child.
  prev_ = node;
}

bool TreeBuilder::finish() {
  if (hasElement_) return true;
  error_ = Error(ErrorKind::InvalidDocument, std::string(kReaderName) + ": invalid XML document");
  return false;
}

namespace {

ParseResult ReadDocument(ByteSource& stream) {
  // The buffers live on the heap: a reading needs about 12 KB of them.
  auto input = std::make_unique<InputBuffer>(stream);
  auto recorder = std::make_unique<RawByteRecorder>(*input);
  XmlTokenizer tokenizer(*recorder);
  auto document = std::make_unique<Document>();
  TreeBuilder builder(*document, *recorder);
  for (;;) {
    // Recording restarts for each token, so that recordedBytes() covers just the token that add()
    // is about to place.
    recorder->startRecording();
    XmlTokenizer::Status status = tokenizer.readToken();
    recorder->stopRecording();
    if (status == XmlTokenizer::Status::End) break;
    if (status == XmlTokenizer::Status::Failed) return {nullptr, tokenizer.takeError()};
    if (!builder.add(tokenizer.token())) return {nullptr, builder.takeError()};
  }
  if (!builder.finish()) return {nullptr, builder.takeError()};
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
  // Both handlers are empty and lead here; an exception of another type goes on to the caller.
  return {nullptr, OutOfMemoryError()};
}

}  // namespace svgfill::xmltree
