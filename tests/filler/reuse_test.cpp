// A template filled row after row reuses its storage: after the first rows, setting values
// allocates nothing and the memory in use stays the same, as the program's operator new
// (counting_allocator.h) counts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_allocator.h"
#include "sources.h"
#include "svgfill/filler/template.h"

namespace svgfill::testing {
namespace {

// Takes every piece and keeps only its length, as a file would.
class CountingSink final : public OutputSink {
 public:
  bool write(std::string_view piece) override {
    bytes += piece.size();
    return true;
  }
  std::size_t bytes = 0;
};

TEST(TemplateReuse, TenThousandRowsHoldNoMoreThanOne) {
  std::string svg =
      "<svg xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
  for (int i = 0; i < 50; ++i) {
    svg +=
        "<g><text inkscape:label=\"name\"><tspan>x</tspan></text>"
        "<image inkscape:label=\"photo\"/></g>";
  }
  svg += "</svg>";
  SplitSource source(svg);
  std::vector<filler::Action> actions{{filler::ActionKind::Text, "name", {}, {}},
                                      {filler::ActionKind::Attribute, "photo", "xlink:href", {}}};
  filler::TemplateResult read = filler::Template::Read(source, actions);
  ASSERT_FALSE(read.err);
  filler::Template& t = *read.filled;

  // Rows of changing values of up to 24 bytes, as read into one reused buffer.
  std::string row;
  auto fill = [&](int n) {
    row.assign(static_cast<std::size_t>(n % 24), 'a');
    bool ok = !t.set(0, row);
    row += ".png";
    ok = ok && !t.set(1, row);
    CountingSink sink;
    return ok && t.write(sink) && sink.bytes > svg.size();
  };
  for (int n = 0; n < 100; ++n) ASSERT_TRUE(fill(n));

  std::size_t heldBefore = BytesHeld();
  std::size_t allocationsBefore = AllocationCount();
  bool allFilled = true;
  for (int n = 0; n < 10000; ++n) allFilled = fill(n) && allFilled;
  std::size_t heldAfter = BytesHeld();
  EXPECT_TRUE(allFilled);
  EXPECT_EQ(heldAfter, heldBefore);

  // Setting alone allocates nothing once the values have had their longest length.
  allocationsBefore = AllocationCount();
  for (int n = 0; n < 10000; ++n) {
    row.assign(static_cast<std::size_t>(n % 24), 'b');
    allFilled = !t.set(0, row) && !t.set(1, row) && allFilled;
  }
  EXPECT_EQ(AllocationCount(), allocationsBefore);
  EXPECT_TRUE(allFilled);
}

}  // namespace
}  // namespace svgfill::testing
