// The writer's escaping of texts and attribute values, and WriteEscaped, which the filler's
// prepared output writes its values with, against a plain reference: every length around the
// blocks the escaper scans and the buffers it fills, with each escaped character at every place.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "read_write.h"
#include "written_text.h"
#include "svgfill/xmltree/sinks.h"
#include "svgfill/xmltree/sources.h"

namespace svgfill::testing {
namespace {

constexpr char kEscaped[] = {'&', '\'', '<', '>', '"'};

TEST(EscapingTest, WriteEscapedAgreesWithTheReference) {
  std::mt19937_64 random(5);
  static constexpr std::size_t kSizes[] = {0,   1,   15,  16,   17,   31,   32,   33,
                                           511, 512, 513, 1023, 1024, 1025, 1040, 5000};
  for (const std::size_t size : kSizes) {
    for (int round = 0; round < 24; ++round) {
      // Owned by the string alone: nothing readable past its end but what the heap has there.
      // Dense, sparse and no escaped characters, so that runs without one reach the text's end.
      std::string text(size, 'a');
      const std::uint64_t oneIn = round % 3 == 0 ? 2 : round % 3 == 1 ? 40 : 1000000;
      for (char& c : text) {
        if (random() % oneIn != 0) continue;
        const auto kind = random() % 6;
        c = kind < 5 ? kEscaped[kind] : static_cast<char>(0xC3);
      }
      SCOPED_TRACE(::testing::Message() << "size " << size << " round " << round);
      std::string written;
      xmltree::StringSink sink(written);
      ASSERT_TRUE(xmltree::WriteEscaped(sink, text));
      EXPECT_EQ(written, ReferenceEscaped(text));
    }
  }
}

TEST(EscapingTest, WriteEscapedStopsAtARefusingSink) {
  const std::string text(3000, '&');
  LimitedSink sink(1000);
  EXPECT_FALSE(xmltree::WriteEscaped(sink, text));
  EXPECT_EQ(sink.text, ReferenceEscaped(text).substr(0, sink.text.size()));
}

// The writer's short values (one block) and long ones, in texts and attribute values.
TEST(EscapingTest, TheWriterEscapesEachCharacterAtEveryPlace) {
  for (std::size_t size = 1; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (const char c : kEscaped) {
        std::string value(size, 'v');
        value[at] = c;
        // As read: the quote of the value, "<" and "&" by references.
        const auto reference = [](char v, bool inValue) -> std::string {
          if (v == '<') return "&lt;";
          if (v == '&') return "&amp;";
          if (inValue && v == '\'') return "&apos;";
          return std::string(1, v);
        };
        std::string input = "<a b='";
        for (char v : value) input += reference(v, true);
        input += "'>";
        for (char v : value) input += reference(v, false);
        input += "</a>";
        SCOPED_TRACE(input);
        const RoundTrip written = ReadAndWriteOnce(input, {});
        ASSERT_EQ(written.error, "");
        EXPECT_EQ(written.output, "<?xml version=\"1.0\"?><a b=\"" + ReferenceEscaped(value) +
                                      "\">" + ReferenceEscaped(value) + "</a>");
      }
    }
  }
}

// The reader marks the texts in which it found nothing to escape, and the writer copies those
// whole: a CDATA section, whose "<" and "&" the reader copies as they stand, is never marked, so
// that it is escaped once it becomes a text.
TEST(EscapingTest, ACDataSectionMadeTextIsEscaped) {
  for (const std::string& body :
       {std::string("a<b&c>d"), std::string(40, '<') + "&" + std::string(40, 'x')}) {
    const std::string input = "<a><![CDATA[" + body + "]]></a>";
    xmltree::MemorySource source(input);
    xmltree::ParseResult parsed = xmltree::ParseDocument(source);
    ASSERT_FALSE(parsed.err);
    xmltree::XmlNode cdata = parsed.document->root().firstChild();
    while (cdata && cdata.kind() != xmltree::NodeKind::Element) cdata = cdata.nextSibling();
    cdata = cdata.firstChild();
    ASSERT_EQ(cdata.kind(), xmltree::NodeKind::CData);
    parsed.document->makeText(cdata);
    EXPECT_EQ(xmltree::OutputDocument(parsed.document->root()).text,
              "<?xml version=\"1.0\"?><a>" + ReferenceEscaped(body) + "</a>");
  }
}

}  // namespace
}  // namespace svgfill::testing
