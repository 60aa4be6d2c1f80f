// Writing a tree back out as text: every node in document order, names as they stand, values
// and text through the five-character escaping table, nothing between nodes.
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "svgfill/xmltree/names.h"
#include "simd/byte_scan.h"
#include "tree/attr_list.h"
#include "tree/document_storage.h"
#include "write/escape.h"
#include "tree/huge_pages.h"
#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/sinks.h"
#include "text/text_check.h"

namespace svgfill::xmltree {


namespace {

// A buffer in front of the sink; texts are copied into it in whole 16-byte blocks, so it keeps
// that much room past what it takes.
class Output {
 public:
  static constexpr std::size_t kSize = 64 * 1024;
  static constexpr std::size_t kRoom = kSize / 2;  // the most room() gives

  explicit Output(OutputSink& sink) : sink_(sink) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Room for `n` more bytes (at most kSize / 2) plus the slack of a block copy.
  unsigned char* room(std::size_t n) {
    if (used_ + n + scan::kScanSlack > kSize) flush();
    return bytes_ + used_;
  }
  void advance(std::size_t n) { used_ += n; }

  void put(char c) {
    room(1)[0] = static_cast<unsigned char>(c);
    ++used_;
  }
  // A text that has a block's slack of readable bytes after it (a name, a stored text), copied
  // in whole blocks when it is short. In line wherever it is used: left to itself, the compiler
  // calls it from some of the places, which costs more than it.
  __attribute__((always_inline)) void putCopy(std::string_view text) {
    const auto* from = reinterpret_cast<const unsigned char*>(text.data());
    if (text.size() <= 16) {
      scan::Block::Load(from).store(room(16));
      used_ += text.size();
      return;
    }
    if (text.size() <= 32) {
      unsigned char* at = room(32);
      scan::Block::Load(from).store(at);
      scan::Block::Load(from + 16).store(at + 16);
      used_ += text.size();
      return;
    }
    write(text);
  }
  void write(std::string_view text) {
    while (!text.empty()) {
      if (used_ == 0 && text.size() >= kSize / 2) {
        send(text);
        return;
      }
      const std::size_t n = std::min(text.size(), kSize / 2);
      std::memcpy(room(n), text.data(), n);
      used_ += n;
      text.remove_prefix(n);
    }
  }
  // `text`, which has a scan's slack after it, through the escaping table.
  void writeEscaped(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    if (left <= 16) {
      // The usual value: one block, nothing in it to escape.
      const scan::Block block = scan::Block::Load(p);
      if (!scan::EscapedCharacters{}(block).before(static_cast<unsigned>(left)).any()) {
        block.store(room(16));
        used_ += left;
        return;
      }
    }
    escape::EscapeInto(*this, p, left);
  }
  // For the escaper: a replacement, with its slack.
  void putShort(std::string_view text) { putCopy(text); }

  void flush() {
    if (used_ != 0) send(std::string_view(reinterpret_cast<const char*>(bytes_), used_));
    used_ = 0;
  }
  [[nodiscard]] bool failed() const noexcept { return failed_; }

 private:
  void send(std::string_view text) {
    if (!failed_ && !sink_.write(text)) failed_ = true;
  }

  OutputSink& sink_;
  std::size_t used_ = 0;
  bool failed_ = false;
  unsigned char bytes_[kSize];
};

// One bit a level: the trimming that the siblings of each open element inherit.
class BitStack {
 public:
  // Room for `size` bits, so that pushing as many takes no more memory.
  void reserve(std::size_t size) {
    const std::size_t words = (size + 63) / 64;
    if (words > kInline) more_.reserve(words - kInline);
  }
  void push(bool bit) {
    const std::size_t word = size_ / 64;
    if (word == kInline + more_.size()) {
      if (word >= kInline) more_.push_back(0);
    }
    std::uint64_t& w = word < kInline ? inline_[word] : more_[word - kInline];
    const std::uint64_t mask = std::uint64_t{1} << (size_ % 64);
    w = bit ? w | mask : w & ~mask;
    ++size_;
  }
  bool pop() {
    --size_;
    const std::size_t word = size_ / 64;
    const std::uint64_t w = word < kInline ? inline_[word] : more_[word - kInline];
    return (w >> (size_ % 64)) & 1;
  }

 private:
  static constexpr std::size_t kInline = 64;  // 4096 levels without allocating
  std::uint64_t inline_[kInline] = {};
  std::vector<std::uint64_t> more_;
  std::size_t size_ = 0;
};

class Writer {
 public:
  // Takes all the memory the writing needs before it writes anything.
  Writer(const Document& doc, Output& out)
      : nodes_(StorageOf(doc).nodes.data()), s_(StorageOf(doc)), out_(out) {
    siblingsTrimming_.reserve(static_cast<std::size_t>(s_.deepestLevel));
  }

  // Writes `top` and its subtree in document order, without recursion. `pass` sees every node
  // after it is written.
  template <class Pass>
  void subtree(std::uint32_t top, bool inherited, Pass& pass) {
    BitStack& siblingsTrimming = siblingsTrimming_;
    std::uint32_t node = top;
    bool trimming = inherited;  // the setting that `node` inherits
    for (;;) {
      const NodeRecord& r = nodes_[node];
      const bool own = OwnTrimming(r, trimming);
      opening(r, own);
      pass(r);
      if (KindOf(r) == NodeKind::Element) {
        if (r.firstChild != kNoNode) {
          siblingsTrimming.push(trimming);
          trimming = own;
          node = r.firstChild;
          continue;
        }
        endTag(r);
      }
      while (node != top && nodes_[node].nextSibling == kNoNode) {
        node = nodes_[node].parent;
        trimming = siblingsTrimming.pop();
        endTag(nodes_[node]);
      }
      if (node == top) return;
      node = nodes_[node].nextSibling;
    }
  }

  // The trimming that holds inside the node: an element's xml:space setting may change it.
  static bool OwnTrimming(const NodeRecord& r, bool inherited) {
    switch (SpaceOf(r)) {
      case SpaceSetting::Preserve:
        return false;
      case SpaceSetting::Default:
        return true;
      default:
        return inherited;
    }
  }

 private:
  void attributes(const unsigned char* list) {
    const ListView attributes(list);
    const std::uint32_t count = attributes.size();
    if (count == 0) return;
    ListEntry entry = attributes.first();
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string_view name = s_.attributeNames[entry.name()].written;
      const std::uint32_t size = entry.lengthField();
      if (size <= 16 && name.size() <= 32) {
        // The usual attribute: a short name, and a short value with nothing to escape; both
        // copied in whole blocks, which their slack allows.
        const unsigned char* value = entry.shortValue();
        const scan::Block block = scan::Block::Load(value);
        if (!scan::EscapedCharacters{}(block).before(size).any()) {
          unsigned char* o = out_.room(32 + 16 + 1);
          const auto* n = reinterpret_cast<const unsigned char*>(name.data());
          scan::Block::Load(n).store(o);
          if (name.size() > 16) scan::Block::Load(n + 16).store(o + 16);
          o += name.size();
          block.store(o);
          o[size] = '"';
          out_.advance(name.size() + size + 1);
          entry = entry.nextAfterShort(size);
          continue;
        }
      }
      out_.putCopy(name);
      const StoredText value = entry.value();
      if (value.clean) {
        out_.putCopy(value.text);
      } else {
        out_.writeEscaped(value.text);
      }
      out_.put('"');
      entry = ListEntry(value.next);
    }
  }

  void endTag(const NodeRecord& element) {
    unsigned char* at = out_.room(2);
    at[0] = '<';
    at[1] = '/';
    out_.advance(2);
    out_.putCopy(s_.elementNames[element.name].written);
    out_.put('>');
  }

  // Writes one node that is not an element, or an element's start tag.
  void opening(const NodeRecord& r, bool trimming) {
    switch (KindOf(r)) {
      case NodeKind::Element:
        out_.put('<');
        out_.putCopy(s_.elementNames[r.name].written);
        attributes(r.text);
        out_.put('>');
        break;
      case NodeKind::Text: {
        const StoredText stored = ReadStoredText(r.text);
        const std::string_view text = trimming ? TrimWhiteSpace(stored.text) : stored.text;
        // The reader marks the texts in which it found nothing to escape; a short one is
        // copied in blocks, which the text store's slack allows.
        if (stored.clean) {
          out_.putCopy(text);
        } else {
          out_.writeEscaped(text);
        }
        break;
      }
      case NodeKind::Declaration:
        out_.write("<?");
        out_.write(s_.names.text(r.name));
        attributes(r.text);
        out_.write("?>");
        break;
      case NodeKind::CData:
        out_.write("<![CDATA[");
        out_.write(ReadStoredText(r.text).text);
        out_.write("]]>");
        break;
      case NodeKind::Comment:
        out_.write("<!--");
        out_.write(ReadStoredText(r.text).text);
        out_.write("-->");
        break;
      case NodeKind::Directive:
        out_.write("<!");
        out_.write(ReadStoredText(r.text).text);
        out_.put('>');
        break;
      case NodeKind::Document:
        break;
    }
  }

  const NodeRecord* nodes_;
  const DocumentStorage& s_;
  Output& out_;
  BitStack siblingsTrimming_;  // empty again after each subtree
};

struct NothingToRelease {
  void operator()(const NodeRecord&) const {}
};

template <class Pass>
void WriteNodes(const Document& doc, std::uint32_t node, Output& out, Pass& pass) {
  Writer writer(doc, out);
  const NodeRecord& r = StorageOf(doc).nodes[node];
  // Trimming starts off; then the start node's own setting applies.
  const bool trimming = Writer::OwnTrimming(r, false);
  if (KindOf(r) == NodeKind::Document) {
    for (std::uint32_t child = r.firstChild; child != kNoNode;
         child = StorageOf(doc).nodes[child].nextSibling) {
      writer.subtree(child, trimming, pass);
    }
  } else {
    writer.subtree(node, trimming, pass);
  }
  out.flush();
}

// Follows the texts of the written nodes through the blocks of the text store. Texts are
// written in the order they were read, so a block before the one that holds the current text
// holds none of the texts still to come and can be released. A first run without releasing
// tells whether that order holds throughout (texts that changes put elsewhere do not count).
class TextRelease {
 public:
  TextRelease(TextStore& store, bool release) : store_(store), release_(release) {}

  void operator()(const NodeRecord& r) {
    if (!ordered_ || r.text == nullptr || KindOf(r) == NodeKind::Document) return;
    std::size_t block = block_;
    while (block < store_.blockCount() && !store_.blockHolds(block, r.text)) ++block;
    if (block == store_.blockCount()) {
      // Not in the blocks from the current one on: in an earlier one (out of order), or not in
      // the store at all.
      for (std::size_t earlier = 0; earlier < block_; ++earlier) {
        if (store_.blockHolds(earlier, r.text)) ordered_ = false;
      }
      return;
    }
    block_ = block;
    if (release_) {
      while (released_ < block_) store_.release(released_++);
    }
  }
  [[nodiscard]] bool ordered() const { return ordered_; }

 private:
  TextStore& store_;
  bool release_;
  bool ordered_ = true;
  std::size_t block_ = 0;
  std::size_t released_ = 0;
};

// Counts the text without keeping it: the first run of a writer into one string.
class CountingSink final : public OutputSink {
 public:
  bool write(std::string_view piece) override {
    size += piece.size();
    return true;
  }
  std::size_t size = 0;
};

// Writes the document or subtree into one string, allocated once at the size a first run
// counts; `release` is the pass of the second run.
template <class Pass>
std::string WriteToString(const Document& doc, std::uint32_t node, Pass& release) {
  CountingSink counter;
  auto out = std::make_unique<Output>(counter);
  NothingToRelease nothing;
  WriteNodes(doc, node, *out, nothing);
  std::string text;
  // One byte to spare: callers commonly append a line end.
  text.reserve(counter.size + 1);
  AdviseHugePages(text.data(), text.capacity());
  StringSink sink(text);
  out = std::make_unique<Output>(sink);
  WriteNodes(doc, node, *out, release);
  return text;
}

// Calls `visit` for every node of the document in the order the writer writes them.
template <class Visit>
void VisitInOrder(const Document& doc, Visit& visit) {
  const NodeRecord* nodes = StorageOf(doc).nodes.data();
  std::uint32_t node = nodes[0].firstChild;
  while (node != kNoNode) {
    visit(nodes[node]);
    if (nodes[node].firstChild != kNoNode) {
      node = nodes[node].firstChild;
      continue;
    }
    while (node != kNoNode && nodes[node].nextSibling == kNoNode) {
      node = nodes[node].parent;
      if (node == 0) node = kNoNode;
    }
    if (node != kNoNode) node = nodes[node].nextSibling;
  }
}

}  // namespace

OutputResult OutputDocument(XmlNode node) {
  try {
    NothingToRelease nothing;
    return {WriteToString(node.document(), node.index(), nothing), {}};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return {{}, OutOfMemoryError()};
}

Error WriteDocument(XmlNode node, OutputSink& sink) {
  try {
    auto out = std::make_unique<Output>(sink);
    NothingToRelease nothing;
    WriteNodes(node.document(), node.index(), *out, nothing);
    if (out->failed()) return Error(ErrorKind::Write, "the output refused the document");
    return {};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return OutOfMemoryError();
}

bool OutputDocument(XmlNode node, OutputSink& sink) {
  return !WriteDocument(node, sink);
}

OutputResult OutputAndReleaseDocument(std::unique_ptr<Document> document) {
  try {
    TextStore& store = StorageOf(*document).texts;
    TextRelease check(store, false);
    VisitInOrder(*document, check);
    TextRelease release(store, check.ordered());
    std::string text = WriteToString(*document, 0, release);
    document.reset();
    return {std::move(text), {}};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return {{}, OutOfMemoryError()};
}

}  // namespace svgfill::xmltree
