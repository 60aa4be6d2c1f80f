// Benchmark peer: the same job as `svgfill FILE`, written with pugixml.
//
// Loads FILE, renames every element whose attribute inkscape:label is "foo" to
// "bar", and writes the document to stdout without indentation (format_raw).
// The document is loaded with declaration, comments, processing instructions,
// doctype and whitespace-only text kept, so that what is written is the whole
// document, as svgfill writes it.  pugixml does not resolve namespaces: the
// attribute is matched by its qualified name, which is how Inkscape writes it.
//
// Build: c++ -std=c++17 -O2 -o pugixml_fill pugixml_fill.cpp -lpugixml
// Exit status: 0 on success, 2 with "panic: ..." on stderr on any error.

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>

namespace {

class StdoutWriter final : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override
    {
        if (size != 0 && std::fwrite(data, 1, size, stdout) != size) {
            failed = true;
        }
    }
    bool failed = false;
};

void rename_foo(pugi::xml_node root)
{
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("panic: usage: pugixml_fill FILE\n", stderr);
        return 2;
    }
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    pugi::xml_document doc;
    const unsigned parse = pugi::parse_full | pugi::parse_ws_pcdata;
    pugi::xml_parse_result result = doc.load_file(argv[1], parse, pugi::encoding_auto);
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
