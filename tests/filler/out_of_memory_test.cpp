// When memory runs out, every call of the filler returns: its result, or OutOfMemory ("out of
// memory"). Allocations are made to fail from each point of a call on in turn, until the call
// succeeds (counting_allocator.h); nothing may be thrown and nothing else may go wrong.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "counting_allocator.h"
#include "sources.h"
#include "svgfill/filler/fill.h"
#include "svgfill/filler/template.h"
#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/sinks.h"

namespace svgfill::testing {
namespace {

using filler::Action;
using filler::ActionKind;
using filler::Template;

const std::string kHead =
    "<svg xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
const std::string kDecl = "<?xml version=\"1.0\"?>";
// Places of every kind: a text to set and one to empty, an attribute to add, a rename.
const std::string kTemplate = kHead +
                              "<g inkscape:label=\"g\"><text inkscape:label=\"t\"><tspan>a</tspan>"
                              "<tspan>b</tspan></text><image inkscape:label=\"p\"/></g></svg>";

std::string Filled(std::string_view text, std::string_view photo) {
  return kDecl + kHead + "<layer inkscape:label=\"g\"><text inkscape:label=\"t\"><tspan>" +
         std::string(text) + "</tspan><tspan></tspan></text><image inkscape:label=\"p\" " +
         "xlink:href=\"" + std::string(photo) + "\"></image></layer></svg>";
}

// With the action on xml:space, which no element carries, the template keeps its tree and
// writes every document from it.
std::vector<Action> Actions(bool fromTree) {
  std::vector<Action> actions{{ActionKind::Text, "t", {}, "Ada"},
                              {ActionKind::Attribute, "p", "xlink:href", "ada.png"},
                              {ActionKind::Rename, "g", {}, "layer"}};
  if (fromTree) actions.push_back({ActionKind::Attribute, "nobody", "xml:space", "preserve"});
  return actions;
}

std::string Written(Template& t) {
  std::string text;
  xmltree::StringSink sink(text);
  EXPECT_TRUE(t.write(sink));
  return text;
}

bool IsOutOfMemory(const Error& err) {
  return err.kind() == ErrorKind::OutOfMemory && err.message() == "out of memory";
}

// Runs `call` for every `allowed` from 0 on until it says that it succeeded; returns how many
// times it failed before. `call` lets `allowed` allocations succeed just before the call it
// tests (FailAllocationsAfter), and allocations are allowed again after it.
template <typename Call>
std::size_t UntilItSucceeds(Call call) {
  for (std::size_t allowed = 0;; ++allowed) {
    bool succeeded = false;
    try {
      succeeded = call(allowed);
    } catch (...) {
      AllowAllocations();
      ADD_FAILURE() << "thrown with " << allowed << " allocations allowed";
      return allowed;
    }
    AllowAllocations();
    if (succeeded || ::testing::Test::HasFailure()) return allowed;
  }
}

TEST(OutOfMemory, TemplateReadGivesTheTemplateOrSaysSo) {
  for (bool fromTree : {false, true}) {
    SCOPED_TRACE(fromTree ? "from the tree" : "from the cut text");
    const std::vector<Action> actions = Actions(fromTree);
    std::size_t failed = UntilItSucceeds([&](std::size_t allowed) {
      SplitSource source(kTemplate, {20, 40});
      FailAllocationsAfter(allowed);
      filler::TemplateResult read = Template::Read(source, actions);
      if (read.err) {
        EXPECT_TRUE(IsOutOfMemory(read.err)) << allowed << ": " << read.err.message();
        EXPECT_EQ(read.filled, nullptr);
        return false;
      }
      // A template that could not be cut for want of memory writes from its tree: the same.
      AllowAllocations();
      EXPECT_EQ(Written(*read.filled), Filled("Ada", "ada.png")) << allowed;
      return true;
    });
    EXPECT_GT(failed, 10u);
  }
}

TEST(OutOfMemory, SetKeepsThePreviousValueWhenItCannotCopy) {
  SplitSource source(kTemplate);
  filler::TemplateResult read = Template::Read(source, Actions(false));
  ASSERT_FALSE(read.err);
  Template& t = *read.filled;
  // Longer than any value before: its copy needs memory, and the old value stays.
  FailAllocationsAfter(0);
  Error err = t.set(0, "a value longer than Ada");
  AllowAllocations();
  EXPECT_TRUE(IsOutOfMemory(err)) << err.message();
  EXPECT_EQ(Written(t), Filled("Ada", "ada.png"));
  // No longer than the value before: the storage is reused, so nothing fails.
  FailAllocationsAfter(0);
  err = t.set(0, "Bob");
  AllowAllocations();
  EXPECT_FALSE(err) << err.message();
  EXPECT_EQ(Written(t), Filled("Bob", "ada.png"));
}

TEST(OutOfMemory, WriteFromTheTreeWritesTheDocumentOrFails) {
  SplitSource source(kTemplate);
  filler::TemplateResult read = Template::Read(source, Actions(true));
  ASSERT_FALSE(read.err);
  Template& t = *read.filled;
  ASSERT_FALSE(t.set(0, "Cy"));
  std::string text;
  text.reserve(4096);  // so that the sink itself needs no memory
  std::size_t failed = UntilItSucceeds([&](std::size_t allowed) {
    text.clear();
    xmltree::StringSink sink(text);
    FailAllocationsAfter(allowed);
    return t.write(sink);
  });
  EXPECT_GT(failed, 0u);
  EXPECT_EQ(text, Filled("Cy", "ada.png"));
  // Nothing of a failed write stays: the next one is whole.
  EXPECT_EQ(Written(t), Filled("Cy", "ada.png"));
}

// A template written from its tree whose first write makes the first change of every place: an
// element's name, a text, an attribute that the element already has. Each write that fails for
// want of memory must leave the tree as whole as it found it, so that every later write gives
// the document; a change half made (an attribute list naming storage that was never made, a
// node without its text) would show in a later one.
TEST(OutOfMemory, FailedWritesFromTheTreeLeaveItWhole) {
  const std::string svg = kHead +
                          "<g inkscape:label=\"g\"><text inkscape:label=\"t\">a</text>"
                          "<rect inkscape:label=\"r\" x=\"0\" y=\"1\"/></g></svg>";
  const std::string expected = kDecl + kHead +
                               "<layer inkscape:label=\"g\"><text inkscape:label=\"t\">Ada</text>"
                               "<rect inkscape:label=\"r\" x=\"5\" y=\"1\"></rect></layer></svg>";
  const std::vector<Action> actions{{ActionKind::Rename, "g", {}, "layer"},
                                    {ActionKind::Text, "t", {}, "Ada"},
                                    {ActionKind::Attribute, "r", "x", "5"},
                                    {ActionKind::Attribute, "nobody", "xml:space", "preserve"}};
  std::string text;
  text.reserve(4096);  // so that the sink itself needs no memory
  // A fresh template for each point of failure, so that each is the first write's; written
  // again after the failure, with allocations failing from the same point once more.
  std::size_t failed = UntilItSucceeds([&](std::size_t allowed) {
    SplitSource source(svg);
    filler::TemplateResult read = Template::Read(source, actions);
    if (read.err) {
      ADD_FAILURE() << read.err.message();
      return true;
    }
    Template& t = *read.filled;
    bool whole = false;
    for (int attempt = 0; attempt < 2 && !whole; ++attempt) {
      text.clear();
      xmltree::StringSink sink(text);
      FailAllocationsAfter(allowed);
      whole = t.write(sink);
      AllowAllocations();
    }
    EXPECT_EQ(Written(t), expected) << allowed;
    return whole && text == expected;
  });
  EXPECT_GT(failed, 2u);
}

// The calls that tell what a template holds, at every failing allocation and past the last
// action: an error or an answer, never a throw.
TEST(OutOfMemory, ChecksAndFactsAnswerOrSaySo) {
  SplitSource source(kTemplate);
  filler::TemplateResult read = Template::Read(source, Actions(false));
  ASSERT_FALSE(read.err);
  Template& t = *read.filled;
  // A value the rename refuses, whose message needs memory.
  std::size_t failed = UntilItSucceeds([&](std::size_t allowed) {
    FailAllocationsAfter(allowed);
    Error err = t.check(2, "svg:rect");
    AllowAllocations();
    if (IsOutOfMemory(err)) return false;
    EXPECT_EQ(err.kind(), ErrorKind::InvalidArgument) << allowed << ": " << err.message();
    return true;
  });
  EXPECT_GT(failed, 0u);
  const std::size_t past = t.actionCount();
  Error err = t.check(past, "x");
  EXPECT_EQ(err.kind(), ErrorKind::InvalidArgument) << err.message();
  EXPECT_EQ(err.message(), "filler: there is no action 3 in a template of 3 actions");
  EXPECT_EQ(t.facts(past).elements, 0u);
  EXPECT_EQ(t.facts(0).elements, 1u);
}

TEST(OutOfMemory, SelectByLabelGivesTheElementsOrSaysSo) {
  const std::string svg =
      kHead + "<g inkscape:label=\"a\"/><g inkscape:label=\"a\"/><g inkscape:label=\"b\"/></svg>";
  SplitSource source(svg);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  ASSERT_FALSE(parsed.err);
  std::size_t failed = UntilItSucceeds([&](std::size_t allowed) {
    FailAllocationsAfter(allowed);
    filler::SelectResult selected = filler::SelectByLabel(parsed.document->root(), "a");
    AllowAllocations();
    if (selected.err) {
      EXPECT_TRUE(IsOutOfMemory(selected.err)) << allowed << ": " << selected.err.message();
      EXPECT_TRUE(selected.nodes.empty());
      return false;
    }
    EXPECT_EQ(selected.nodes.size(), 2u) << allowed;
    return true;
  });
  EXPECT_GT(failed, 0u);
}

TEST(OutOfMemory, FillGivesTheDocumentOrSaysSo) {
  const std::string svg = kHead + "<g inkscape:label=\"foo\"><rect/></g></svg>";
  const std::string expected =
      kDecl + kHead + "<bar inkscape:label=\"foo\"><rect></rect></bar></svg>";
  const filler::FillTable table{{"foo", "bar"}};
  std::size_t failed = UntilItSucceeds([&](std::size_t allowed) {
    SplitSource source(svg);
    FailAllocationsAfter(allowed);
    filler::FillResult result = filler::Fill(source, table);
    if (result.err) {
      EXPECT_TRUE(IsOutOfMemory(result.err)) << allowed << ": " << result.err.message();
      return false;
    }
    AllowAllocations();
    EXPECT_EQ(result.filledSvg, expected);
    return true;
  });
  EXPECT_GT(failed, 0u);
}

// Takes pieces into memory it holds from the start, so that taking one allocates nothing; refuses
// a piece once `limit` bytes are taken.
class HeldSink final : public OutputSink {
 public:
  explicit HeldSink(std::size_t limit = 1 << 20) : limit_(limit) { text.reserve(limit); }
  bool write(std::string_view piece) override {
    if (text.size() + piece.size() > limit_) return false;
    text.append(piece);
    return true;
  }
  std::string text;

 private:
  std::size_t limit_;
};

// A labelled element more than 4096 levels deep, where the writer needs memory for the levels
// besides its buffer.
std::string Deep(std::string_view labelled) {
  std::string groups;
  std::string ends;
  for (int i = 0; i < 5000; ++i) {
    groups += "<g>";
    ends += "</g>";
  }
  return kHead + groups + std::string(labelled) + ends + "</svg>";
}

// Each allocation of a fill to a sink failing alone, in turn: "out of memory" and nothing
// written, never the sink's error (the writer's own buffer blamed the destination), nor a part
// of the document (the writer's levels).
TEST(OutOfMemory, FillToASinkSaysSoAndWritesNothing) {
  const std::string svg = Deep("<text inkscape:label=\"foo\">t &amp; u</text>");
  const std::string expected = kDecl + Deep("<bar inkscape:label=\"foo\">t &amp; u</bar>");
  const filler::FillTable table{{"foo", "bar"}};
  std::size_t failed = UntilItSucceeds([&](std::size_t allowed) {
    SplitSource source(svg);
    HeldSink sink;
    FailOneAllocationAfter(allowed);
    const Error err = filler::Fill(source, table, sink);
    AllowAllocations();
    if (err) {
      EXPECT_TRUE(IsOutOfMemory(err)) << allowed << ": " << err.message();
      EXPECT_EQ(sink.text.size(), 0u) << allowed;
      return false;
    }
    EXPECT_TRUE(sink.text == expected);
    return true;
  });
  EXPECT_GT(failed, 2u);
}

// The writer alone: its buffer, then its levels, then nothing fails. A sink that refuses is told
// apart from memory running out; the form that returns a truth value says false for both.
TEST(OutOfMemory, WriteDocumentTellsItsMemoryFromARefusingSink) {
  const std::string svg = Deep("<t>x</t>");
  SplitSource source(svg);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  ASSERT_FALSE(parsed.err);
  const xmltree::XmlNode root = parsed.document->root();
  for (std::size_t allowed : {std::size_t{0}, std::size_t{1}}) {
    HeldSink sink;
    FailOneAllocationAfter(allowed);
    const Error err = xmltree::WriteDocument(root, sink);
    AllowAllocations();
    EXPECT_TRUE(IsOutOfMemory(err)) << allowed << ": " << err.message();
    FailOneAllocationAfter(allowed);
    EXPECT_FALSE(xmltree::OutputDocument(root, sink));
    AllowAllocations();
    EXPECT_EQ(sink.text.size(), 0u);
  }
  HeldSink whole;
  FailOneAllocationAfter(2);
  const Error none = xmltree::WriteDocument(root, whole);
  AllowAllocations();
  EXPECT_FALSE(none) << none.message();
  EXPECT_TRUE(whole.text == kDecl + svg);

  HeldSink refusing(100);
  const Error refused = xmltree::WriteDocument(root, refusing);
  EXPECT_EQ(refused.kind(), ErrorKind::Write);
  EXPECT_EQ(refused.message(), "the output refused the document");
  HeldSink alsoRefusing(100);
  EXPECT_FALSE(xmltree::OutputDocument(root, alsoRefusing));
}

}  // namespace
}  // namespace svgfill::testing

namespace svgfill::testing {
namespace {

// The Document's edits, failed from each allocation on in turn: each makes its change whole or
// says so and leaves the tree as it was.
TEST(OutOfMemory, DocumentEditsChangeTheTreeWholeOrNotAtAll) {
  const std::string input = "<r a=\"1\"><t>text</t></r>";
  struct Edit {
    const char* name;
    std::function<Error(xmltree::Document&, xmltree::XmlNode r)> apply;
    std::string written;
  };
  const std::string longText(100, 'x');
  const std::vector<xmltree::XmlAttr> added = {{"", "b", "2", ""}, {"", "c", "3", ""}};
  const std::vector<Edit> edits = {
      {"set a text",
       [&](xmltree::Document& d, xmltree::XmlNode r) {
         return d.setData(r.firstChild().firstChild(), longText);
       },
       kDecl + "<r a=\"1\"><t>" + longText + "</t></r>"},
      {"rename",
       [](xmltree::Document& d, xmltree::XmlNode r) { return d.setData(r, "a-new-name"); },
       kDecl + "<a-new-name a=\"1\"><t>text</t></a-new-name>"},
      {"set an attribute",
       [&](xmltree::Document& d, xmltree::XmlNode r) {
         return d.setAttribute(r, {"", "a", longText, ""});
       },
       kDecl + "<r a=\"" + longText + "\"><t>text</t></r>"},
      {"add attributes",
       [&](xmltree::Document& d, xmltree::XmlNode r) { return d.appendAttributes(r, added); },
       kDecl + "<r a=\"1\" b=\"2\" c=\"3\"><t>text</t></r>"},
      {"append a child",
       [&](xmltree::Document& d, xmltree::XmlNode r) {
         return d.appendChild(r, xmltree::NodeKind::Comment, longText) ? Error()
                                                                       : OutOfMemoryError();
       },
       kDecl + "<r a=\"1\"><t>text</t><!--" + longText + "--></r>"},
  };
  for (const Edit& edit : edits) {
    for (std::size_t allowed = 0;; ++allowed) {
      ASSERT_LT(allowed, 1000u) << edit.name;
      SplitSource source(input);
      xmltree::ParseResult parsed = xmltree::ParseDocument(source);
      ASSERT_FALSE(parsed.err);
      xmltree::Document& doc = *parsed.document;
      xmltree::XmlNode r = doc.root().firstChild().nextSibling();
      ASSERT_EQ(r.data(), "r");
      const std::uint32_t nodes = doc.nodeCount();
      FailAllocationsAfter(allowed);
      const Error err = edit.apply(doc, r);
      AllowAllocations();
      const std::string written = xmltree::OutputDocument(doc.root()).text;
      if (!err) {
        EXPECT_EQ(written, edit.written) << edit.name << " allowed " << allowed;
        break;
      }
      EXPECT_EQ(err.kind(), ErrorKind::OutOfMemory) << edit.name;
      EXPECT_EQ(written, kDecl + input.substr(0, 9) + "<t>text</t></r>") << edit.name << allowed;
      EXPECT_EQ(doc.nodeCount(), nodes) << edit.name << " allowed " << allowed;
    }
  }
}

}  // namespace
}  // namespace svgfill::testing
