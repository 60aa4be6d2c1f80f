// Benchmark peer: the same job as `svgfill FILE`, written with pugixml.
//
// Loads FILE, renames every element whose attribute inkscape:label is "foo" to
// "bar", and writes the document to stdout without indentation (format_raw).
// The document is loaded with declaration, comments, processing instructions,
// doctype and whitespace-only text kept, so that what is written is the whole
// document, as svgfill writes it.  pugixml does not resolve namespaces: the
// attribute is matched by its qualified name, which is how Inkscape writes it.
//
// FILE "-" reads the document from standard input (a pipe, for example after iconv), which
// load_file cannot do since it asks the file for its size first.
//
// Build: c++ -std=c++17 -O2 -o pugixml_fill pugixml_fill.cpp -lpugixml
// (bench/run.sh also builds it with -static, and against pugixml.cpp compiled with
// -DPUGIXML_COMPACT.)
// Exit status: 0 on success, 2 with "panic: ..." on stderr on any error.

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class StdoutWriter final : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override {
    if (size != 0 && std::fwrite(data, 1, size, stdout) != size) {
      failed = true;
    }
  }
  bool failed = false;
};

void rename_foo(pugi::xml_node root) {
  // Iterative pre-order walk over all elements (no recursion limits).
  pugi::xml_node node = root.first_child();
  while (node) {
    if (node.type() == pugi::node_element) {
      pugi::xml_attribute label = node.attribute("inkscape:label");
      if (label && std::strcmp(label.value(), "foo") == 0) {
        node.set_name("bar");
      }
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (node == root) {
        return;
      }
    }
    if (node) {
      node = node.next_sibling();
    }
  }
}

// Reads all of standard input into one buffer from malloc (pugixml's default allocator), which
// load_buffer_inplace_own then owns.  Returns false on a read error or when memory runs out.
bool read_stdin(char*& data, size_t& size) {
  size_t capacity = 1 << 20;
  size = 0;
  data = static_cast<char*>(std::malloc(capacity));
  if (data == nullptr) {
    return false;
  }
  for (;;) {
    if (size == capacity) {
      capacity *= 2;
      char* grown = static_cast<char*>(std::realloc(data, capacity));
      if (grown == nullptr) {
        std::free(data);
        return false;
      }
      data = grown;
    }
    size_t n = std::fread(data + size, 1, capacity - size, stdin);
    size += n;
    if (n == 0) {
      if (std::ferror(stdin)) {
        std::free(data);
        return false;
      }
      return true;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("panic: usage: pugixml_fill FILE\n", stderr);
    return 2;
  }
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

  pugi::xml_document doc;
  const unsigned parse = pugi::parse_full | pugi::parse_ws_pcdata;
  pugi::xml_parse_result result;
  if (std::strcmp(argv[1], "-") == 0) {
    char* data = nullptr;
    size_t size = 0;
    if (!read_stdin(data, size)) {
      std::fputs("panic: cannot read standard input\n", stderr);
      return 2;
    }
    result = doc.load_buffer_inplace_own(data, size, parse, pugi::encoding_auto);
  } else {
    result = doc.load_file(argv[1], parse, pugi::encoding_auto);
  }
  if (!result) {
    std::fprintf(stderr, "panic: %s: %s at offset %lld\n", argv[1], result.description(),
                 static_cast<long long>(result.offset));
    return 2;
  }
  rename_foo(doc);

  StdoutWriter out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  out.write("\n", 1);
  if (out.failed || std::fflush(stdout) != 0) {
    std::fputs("panic: cannot write to stdout\n", stderr);
    return 2;
  }
  return 0;
}
