// Writing a tree back out as text.
#include <array>
#include <string>
#include <vector>

#include "byte_scan.h"
#include "huge_pages.h"
#include "output_buffer.h"
#include "text_store.h"
#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/sinks.h"
#include "text_check.h"

namespace svgfill::xmltree {

namespace {

// Counts what would be written, so that the text can be allocated once at its final size.
class SizeCounter {
 public:
  void write(std::string_view text) { size_ += text.size(); }
  // Each of the five escaped characters grows by its replacement, all of which are five bytes
  // long but "&lt;" and "&gt;", which are four.
  void writeEscaped(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_ += text.size();
    for (std::size_t i = 0;; ++i) {
      i += FindFirstOf5(bytes + i, text.size() - i, '&', '\'', '<', '>', '"');
      if (i == text.size()) break;
      size_ += bytes[i] == '<' || bytes[i] == '>' ? 3 : 4;
    }
  }
  void write(char) { ++size_; }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

void WriteEscaped(SizeCounter& out, std::string_view text) { out.writeEscaped(text); }

template <class Sink>
void WriteEscaped(Sink& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t run = 0;
  for (;;) {
    std::size_t i = run + FindFirstOf5(bytes + run, text.size() - run, '&', '\'', '<', '>', '"');
    if (i == text.size()) break;
    out.write(text.substr(run, i - run));
    switch (bytes[i]) {
      case '&': out.write("&amp;"); break;
      case '\'': out.write("&#39;"); break;
      case '<': out.write("&lt;"); break;
      case '>': out.write("&gt;"); break;
      default: out.write("&#34;"); break;
    }
    run = i + 1;
  }
  out.write(text.substr(run));
}


// The trimming that holds inside `node`: its first xml:space attribute may change it.
bool OwnTrimming(const XmlNode& node, bool inherited) {
  for (const XmlAttr& a : node.attrs) {
    if (a.space == "xml" && a.local == "space") {
      if (a.value == "preserve") return false;
      if (a.value == "default") return true;
      return inherited;
    }
  }
  return inherited;
}

template <class Sink>
void WriteAttributes(Sink& out, const XmlNode& node) {
  for (const XmlAttr& a : node.attrs) {
    out.write(' ');
    if (!a.space.empty()) {
      out.write(a.space);
      out.write(':');
    }
    out.write(a.local);
    out.write("=\"");
    WriteEscaped(out, a.value);
    out.write('"');
  }
}

template <class Sink>
void WriteName(Sink& out, const XmlNode& element) {
  if (!element.prefix.empty()) {
    out.write(element.prefix);
    out.write(':');
  }
  out.write(element.data);
}

template <class Sink>
void WriteEndTag(Sink& out, const XmlNode& element) {
  out.write("</");
  WriteName(out, element);
  out.write('>');
}

// Writes one node that is not an element, or an element's start tag.
template <class Sink>
void WriteOpening(Sink& out, const XmlNode& node, bool trimming) {
  switch (node.kind) {
    case NodeKind::Element:
      out.write('<');
      WriteName(out, node);
      WriteAttributes(out, node);
      out.write('>');
      break;
    case NodeKind::Text:
      WriteEscaped(out, trimming ? TrimWhiteSpace(node.data) : node.data);
      break;
    case NodeKind::Declaration:
      out.write("<?");
      out.write(node.data);
      WriteAttributes(out, node);
      out.write("?>");
      break;
    case NodeKind::CData:
      out.write("<![CDATA[");
      out.write(node.data);
      out.write("]]>");
      break;
    case NodeKind::Comment:
      out.write("<!--");
      out.write(node.data);
      out.write("-->");
      break;
    case NodeKind::Directive:
      out.write("<!");
      out.write(node.data);
      out.write('>');
      break;
    case NodeKind::Document:
      break;
  }
}

// Writes `top` and its subtree in document order, without recursion: the trimming that each
// open element's siblings inherit waits on a stack.
template <class Sink, class Passed>
void WriteSubtree(Sink& out, const XmlNode& top, bool inherited, Passed& passed) {
  std::vector<bool> siblingsTrimming;
  const XmlNode* node = &top;
  bool trimming = inherited;  // the setting that `node` inherits
  for (;;) {
    bool own = OwnTrimming(*node, trimming);
    WriteOpening(out, *node, own);
    passed(*node);
    if (node->kind == NodeKind::Element) {
      if (node->firstChild != nullptr) {
        siblingsTrimming.push_back(trimming);
        trimming = own;
        node = node->firstChild;
        continue;
      }
      WriteEndTag(out, *node);
    }
    while (node != &top && node->nextSibling == nullptr) {
      node = node->parent;
      trimming = siblingsTrimming.back();
      siblingsTrimming.pop_back();
      WriteEndTag(out, *node);
    }
    if (node == &top) return;
    node = node->nextSibling;
  }
}


template <class Sink, class Passed>
void WriteDocument(Sink& out, const XmlNode& node, Passed& passed) {
  bool trimming = OwnTrimming(node, false);
  if (node.kind == NodeKind::Document) {
    for (const XmlNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
      WriteSubtree(out, *child, trimming, passed);
    }
  } else {
    WriteSubtree(out, node, trimming, passed);
  }
}

struct NothingToRelease {
  void operator()(const XmlNode&) const {}
};

// Follows the texts of the written nodes through the blocks of the text store. Texts are
// written in the order they were read, so a block that holds none of the texts still to come
// can be released. Run once without releasing, it tells whether that order holds throughout.
class TextRelease {
 public:
  TextRelease(TextStore& store, bool release) : store_(store), release_(release) {}

  void operator()(const XmlNode& node) {
    if (!ordered_) return;
    switch (node.kind) {
      case NodeKind::Element:
        for (const XmlAttr& a : node.attrs) pass(a.value.data());
        break;
      case NodeKind::Text:
      case NodeKind::CData:
      case NodeKind::Comment:
      case NodeKind::Directive:
        pass(node.data.data());
        break;
      case NodeKind::Declaration:
      case NodeKind::Document:
        break;
    }
  }
  [[nodiscard]] bool ordered() const { return ordered_; }

 private:
  void pass(const char* text) {
    if (text == nullptr) return;  // an empty text is stored nowhere
    while (block_ < store_.blockCount() && !store_.blockHolds(block_, text)) ++block_;
    if (block_ == store_.blockCount()) {
      ordered_ = false;
      return;
    }
    if (release_) {
      while (released_ < block_) store_.release(released_++);
    }
  }

  TextStore& store_;
  bool release_;
  bool ordered_ = true;
  std::size_t block_ = 0;
  std::size_t released_ = 0;
};

// Writes into a text allocated once at its final size, which a first pass counts.
std::string SizedText(std::size_t size) {
  std::string text;
  // One byte to spare: callers commonly append a line end.
  text.reserve(size + 1);
  AdviseHugePages(text.data(), text.capacity());
  return text;
}

}  // namespace

OutputResult OutputDocument(const XmlNode& node) {
  try {
    NothingToRelease nothing;
    SizeCounter counter;
    WriteDocument(counter, node, nothing);
    std::string text = SizedText(counter.size());
    StringSink sink(text);
    {
      OutputBuffer out(sink);
      WriteDocument(out, node, nothing);
    }
    return {std::move(text), {}};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return {{}, OutOfMemoryError()};
}

bool OutputDocument(const XmlNode& node, OutputSink& sink) {
  try {
    NothingToRelease nothing;
    OutputBuffer out(sink);
    WriteDocument(out, node, nothing);
    out.flush();
    return !out.failed();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}

OutputResult OutputAndReleaseDocument(std::unique_ptr<Document> document) try {
  const XmlNode& root = *document->root();
  TextRelease check(document->texts(), false);
  SizeCounter counter;
  WriteDocument(counter, root, check);
  std::string text = SizedText(counter.size());
  {
    TextRelease release(document->texts(), check.ordered());
    StringSink sink(text);
    OutputBuffer out(sink);
    WriteDocument(out, root, release);
  }
  document.reset();
  return {std::move(text), {}};
} catch (const std::bad_alloc&) {
  return {{}, OutOfMemoryError()};
} catch (const std::length_error&) {
  return {{}, OutOfMemoryError()};
}

}  // namespace svgfill::xmltree
