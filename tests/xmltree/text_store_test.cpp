// Texts of every kind and of every size around the text store's own sizes (its blocks, the room
// a block keeps after the last text, a text's length field), first in the document and after
// short and long texts: each must come back whole and in place. The sanitizer build watches
// the blocks (their unused tails are poisoned), so a text written past its room is reported.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "read_write.h"
#include "tree/system_blocks.h"
#include "tree/text_store.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace svgfill::testing {
namespace {

using xmltree::TextStore;

const std::string kDecl = "<?xml version=\"1.0\"?>";

// A text of `size` bytes that shows where each byte came from.
std::string Pattern(std::size_t size, char first = 'a') {
  std::string s(size, ' ');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>(first + static_cast<char>(i % 23));
  return s;
}

// The sizes that sit on the store's edges.
std::vector<std::size_t> EdgeSizes() {
  std::vector<std::size_t> sizes;
  const std::size_t slack = TextStore::kSlack;
  for (std::size_t block : {TextStore::kFirstBlockSize, 2 * TextStore::kFirstBlockSize}) {
    // A block's room: its size less the slack, less a text's four-byte length (and an
    // attribute's four-byte name).
    for (std::size_t edge : {block - slack - 8, block - slack - 4, block - slack, block}) {
      sizes.push_back(edge - 1);
      sizes.push_back(edge);
      sizes.push_back(edge + 1);
    }
  }
  const std::size_t big = TextStore::kMaxBlockSize;
  for (std::size_t size : {big - slack - 4, big, big + 1, 2 * big + 7}) sizes.push_back(size);
  return sizes;
}

struct Kind {
  const char* name;
  std::string (*input)(const std::string& text);
  std::string (*output)(const std::string& text);
};

const Kind kKinds[] = {
    {"attribute value", [](const std::string& t) { return "<a v=\"" + t + "\"/>"; },
     [](const std::string& t) { return "<a v=\"" + t + "\"></a>"; }},
    {"character data", [](const std::string& t) { return "<a>" + t + "</a>"; },
     [](const std::string& t) { return "<a>" + t + "</a>"; }},
    {"comment", [](const std::string& t) { return "<a><!--" + t + "--></a>"; },
     [](const std::string& t) { return "<a><!--" + t + "--></a>"; }},
    {"CDATA section", [](const std::string& t) { return "<a><![CDATA[" + t + "]]></a>"; },
     [](const std::string& t) { return "<a><![CDATA[" + t + "]]></a>"; }},
    {"directive", [](const std::string& t) { return "<a><!" + t + "></a>"; },
     [](const std::string& t) { return "<a><!" + t + "></a>"; }},
    {"processing instruction", [](const std::string& t) { return "<a><?p v=\"" + t + "\"?></a>"; },
     [](const std::string& t) { return "<a><?p v=\"" + t + "\"?></a>"; }},
};

// What stands before the text: nothing, many short texts, or one long one.
struct Before {
  const char* name;
  std::string text;
};

const std::vector<Before>& Befores() {
  static const std::vector<Before> befores = [] {
    std::string shortTexts;
    for (int i = 0; i < 200; ++i) shortTexts += "<s k=\"" + std::to_string(i) + "\">t</s>";
    return std::vector<Before>{{"first", ""},
                               {"after short texts", shortTexts},
                               {"after a long text", "<l>" + Pattern(100000, 'A') + "</l>"}};
  }();
  return befores;
}

class TextStoreEdgeTest : public ::testing::TestWithParam<Kind> {};

TEST_P(TextStoreEdgeTest, EveryTextOfEverySizeComesBackWhole) {
  const Kind& kind = GetParam();
  {
    for (const Before& before : Befores()) {
      for (std::size_t size : EdgeSizes()) {
        SCOPED_TRACE(std::string(kind.name) + ", " + before.name + ", " + std::to_string(size) +
                     " bytes");
        const std::string text = Pattern(size);
        const std::string input = "<r>" + before.text + kind.input(text) + "<z/></r>";
        const std::string output = kDecl + "<r>" + before.text + kind.output(text) + "<z></z></r>";
        // The first block boundaries of the input buffer matter less here than the store's:
        // read whole and in reads of 4096.
        for (std::vector<std::size_t> cuts :
             {std::vector<std::size_t>{}, EveryNBytes(input.size(), 4096)}) {
          RoundTrip result = ReadAndWriteOnce(input, cuts);
          ASSERT_EQ(result.error, "");
          ASSERT_EQ(result.output.size(), output.size());
          ASSERT_TRUE(result.output == output);
        }
      }
    }
  }
}

void PrintTo(const Kind& kind, std::ostream* os) {
  *os << kind.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextStoreEdgeTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& param) {
                           return CaseName(param.param.name);
                         });

// After a switch of character set the text is the decoded one: in windows-1252 each byte 0xE9
// becomes the two bytes of U+00E9, so the stored text is twice as long as the bytes read.
TEST(TextStoreEdges, DecodedTextOfEverySizeComesBackWhole) {
  for (std::size_t size : EdgeSizes()) {
    SCOPED_TRACE(std::to_string(size) + " decoded bytes");
    const std::size_t characters = size / 2;
    const std::string input = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>" +
                              std::string(characters, '\xE9') + (size % 2 ? "x" : "") + "</r>";
    std::string decoded;
    for (std::size_t i = 0; i < characters; ++i) decoded += "\xC3\xA9";
    if (size % 2) decoded += "x";
    const std::string output = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>" + decoded + "</r>";
    RoundTrip result = ReadAndWriteOnce(input, {});
    ASSERT_EQ(result.error, "");
    ASSERT_TRUE(result.output == output);
  }
}

// The store itself: texts stored whole of every edge size, one after another, each read back
// as it went in, in blocks of reading order.
TEST(TextStoreEdges, StoredTextsReadBackInOrder) {
  TextStore store;
  std::vector<std::pair<const unsigned char*, std::string>> stored;
  for (std::size_t size : EdgeSizes()) {
    for (std::size_t small :
         {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17}}) {
      std::string text = Pattern(small, 'k');
      stored.emplace_back(store.store(text), text);
    }
    std::string text = Pattern(size);
    stored.emplace_back(store.store(text), text);
  }
  std::size_t block = 0;
  for (const auto& [at, text] : stored) {
    ASSERT_TRUE(xmltree::ReadStoredText(at).text == text);
    // Each text lies in the same block as the one before it, or in a later one.
    while (block < store.blockCount() && !store.blockHolds(block, at)) ++block;
    ASSERT_LT(block, store.blockCount());
  }
}

// A region that grows alone in its block grows with the block, past the 2 MiB of a huge page
// and past blocks that hold whole huge pages (4 MiB and more, whatever their alignment), which
// the system must still be able to grow and move: every byte written comes back.
TEST(TextStoreEdges, RegionGrowsPastHugePageSizes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  TextStore store;
  store.open(256);
  const std::string step = Pattern(4093);  // not a divisor of any block's size
  std::size_t used = 0;
  std::vector<std::size_t> crossed;
  for (std::size_t edge : {2 * kMiB, 4 * kMiB, 8 * kMiB, 16 * kMiB}) {
    while (used < edge + step.size()) {
      store.reserve(used, step.size());
      std::memcpy(store.begin() + used, step.data(), step.size());
      used += step.size();
    }
    crossed.push_back(used);
  }
  const unsigned char* region = store.begin();
  store.close(used);
  for (std::size_t at = 0; at < used; at += step.size()) {
    ASSERT_EQ(std::memcmp(region + at, step.data(), step.size()), 0) << "at byte " << at;
  }
  EXPECT_EQ(crossed.size(), 4u);
}

// The blocks themselves, on either side of a huge page and of a block that always holds a whole
// one, grown twice: each keeps its bytes. Then a block whose mapping was split (here by another
// protection on a part of it, as advice on a part would split it), which the system will not
// grow as one: it is grown all the same.
TEST(TextStoreEdges, BlocksGrowOnEitherSideOfHugePageSizes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  for (std::size_t size :
       {2 * kMiB - 4096, 2 * kMiB, 2 * kMiB + 4096, 4 * kMiB - 4096, 4 * kMiB, 4 * kMiB + 4096}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    const std::string bytes = Pattern(size);
    unsigned char* block = xmltree::AllocateBlock(size);
    std::memcpy(block, bytes.data(), size);
    block = xmltree::GrowBlock(block, size, 2 * size);
    block = xmltree::GrowBlock(block, 2 * size, 4 * size);
    EXPECT_EQ(std::memcmp(block, bytes.data(), size), 0);
    xmltree::FreeBlock(block, 4 * size);
  }
#if defined(__linux__) && !defined(SVGFILL_ASAN)
  const std::size_t size = 4 * kMiB + 4096;
  const std::string bytes = Pattern(size);
  unsigned char* block = xmltree::AllocateBlock(size);
  std::memcpy(block, bytes.data(), size);
  ASSERT_EQ(::mprotect(block + kMiB, 2 * kMiB, PROT_READ), 0);
  block = xmltree::GrowBlock(block, size, 2 * size);
  EXPECT_EQ(std::memcmp(block, bytes.data(), size), 0);
  block[2 * size - 1] = 1;  // the whole of it writable
  xmltree::FreeBlock(block, 2 * size);
#endif
}

// An element's attribute list (four bytes of count, eight for each empty attribute) of sizes on
// either side of a huge page and of blocks that hold whole huge pages.
TEST(TextStoreEdges, AttributeListsAroundHugePageSizes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  for (std::size_t bytes : {2 * kMiB - 8, 2 * kMiB + 8, 4 * kMiB - 8, 4 * kMiB + 8,
                            4 * kMiB + 64 * 1024, 8 * kMiB + 8}) {
    SCOPED_TRACE(std::to_string(bytes) + " bytes of attribute list");
    const std::size_t count = (bytes - 4) / 8;
    std::string attributes;
    attributes.reserve(5 * count);
    for (std::size_t i = 0; i < count; ++i) attributes += " a=\"\"";
    const std::string input = "<r" + attributes + "/>";
    RoundTrip result = ReadAndWriteOnce(input, {});
    ASSERT_EQ(result.error, "");
    ASSERT_TRUE(result.output == kDecl + "<r" + attributes + "></r>");
  }
}

}  // namespace
}  // namespace svgfill::testing
