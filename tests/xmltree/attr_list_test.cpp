// The attribute list's one owner: lists made by the edits' builder, read by the view, and the
// xml:space rule over a list, which the element's setting follows after every edit too.
#include "tree/attr_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_write.h"
#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/sources.h"

namespace svgfill::xmltree {
namespace {

TEST(AttrListTest, BuiltListsReadBackInOrder) {
  std::string bytes;
  ListBuilder builder(bytes);
  const std::vector<std::string> values = {"", "v", std::string(16, 'a'), std::string(17, 'b'),
                                           std::string(70000, 'c')};
  for (std::size_t i = 0; i < values.size(); ++i)
    builder.add(static_cast<NameId>(100 + i), values[i]);
  builder.finish();
  bytes.append(TextStore::kSlack, '\0');
  const ListView view(reinterpret_cast<const unsigned char*>(bytes.data()));
  ASSERT_EQ(view.size(), values.size());
  std::vector<std::string> read;
  const std::uint32_t stopped = view.find([&](ListEntry entry, std::uint32_t i) {
    EXPECT_EQ(entry.name(), 100 + i);
    read.emplace_back(entry.value().text);
    return false;
  });
  EXPECT_EQ(stopped, values.size());
  EXPECT_EQ(read, values);
  EXPECT_EQ(view.find([](ListEntry entry, std::uint32_t) { return entry.name() == 103; }), 3u);
  EXPECT_EQ(ListView(nullptr).size(), 0u);
}

TEST(AttrListTest, TheFirstXmlSpaceAttributeDecides) {
  struct Case {
    std::vector<std::pair<NameId, std::string>> attributes;  // name 1 stands for xml:space
    SpaceSetting setting;
  };
  const Case cases[] = {
      {{}, SpaceSetting::Inherit},
      {{{2, "preserve"}}, SpaceSetting::Inherit},
      {{{1, "preserve"}}, SpaceSetting::Preserve},
      {{{2, "x"}, {1, "default"}}, SpaceSetting::Default},
      {{{1, "preserve"}, {1, "default"}}, SpaceSetting::Preserve},
      {{{1, "Preserve"}, {1, "default"}}, SpaceSetting::Inherit},
      {{{1, ""}}, SpaceSetting::Inherit},
  };
  for (const Case& c : cases) {
    std::string bytes;
    ListBuilder builder(bytes);
    for (const auto& [name, value] : c.attributes) builder.add(name, value);
    builder.finish();
    const ListView view(reinterpret_cast<const unsigned char*>(bytes.data()));
    EXPECT_EQ(view.spaceSetting([](NameId name) { return name == 1; }), c.setting)
        << c.attributes.size();
  }
}

// After an edit of its attributes an element's setting is made again from its new list: the
// text inside keeps or loses its white space as the list says.
TEST(AttrListTest, EditsKeepTheElementsSpaceSetting) {
  struct Case {
    const char* input;
    const char* attribute;  // set on the g element
    const char* value;
    const char* written;
  };
  const Case cases[] = {
      {"<g xml:space=\"preserve\"> a </g>", "id", "x",
       "<?xml version=\"1.0\"?><g xml:space=\"preserve\" id=\"x\"> a </g>"},
      {"<g xml:space=\"default\"> a </g>", "id", "x",
       "<?xml version=\"1.0\"?><g xml:space=\"default\" id=\"x\">a</g>"},
      {"<r xml:space=\"default\"><g> a </g></r>", "xml:space", "preserve",
       "<?xml version=\"1.0\"?><r xml:space=\"default\"><g xml:space=\"preserve\"> a </g></r>"},
  };
  for (const Case& c : cases) {
    MemorySource source(c.input);
    ParseResult parsed = ParseDocument(source);
    ASSERT_FALSE(parsed.err) << parsed.err.message();
    Document& doc = *parsed.document;
    // The g element: the first element, or the first element in it.
    XmlNode g = doc.root().firstChild();
    while (g && g.kind() != NodeKind::Element) g = g.nextSibling();
    if (g && g.data() != "g") g = g.firstChild();
    ASSERT_TRUE(g);
    const std::string_view name = c.attribute;
    const std::size_t colon = name.find(':');
    XmlAttr attr{colon == std::string_view::npos ? "" : name.substr(0, colon),
                 colon == std::string_view::npos ? name : name.substr(colon + 1), c.value,
                 colon == std::string_view::npos ? "" : "http://www.w3.org/XML/1998/namespace"};
    ASSERT_FALSE(doc.setAttribute(g, attr));
    ASSERT_FALSE(doc.setAttribute(g, attr));  // twice: the edit's memory is reused
    EXPECT_EQ(OutputDocument(doc.root()).text, c.written) << c.input;
  }
}

}  // namespace
}  // namespace svgfill::xmltree
