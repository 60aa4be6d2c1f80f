// The library's small parts: CSS colours, the sink's pieces, librsvg's messages reworded, and
// what the build says about itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css_colour.h"
#include "document_impl.h"
#include "renderer_message.h"
#include "render_support.h"
#include "sink_writer.h"

namespace svgfill::testing {
namespace {

// Each row gives a text, the verdict expected of the parser and the channels as 0 to 255. The rows
// cover letter case, short and long hex, alpha digits that are full or zero, numbers above and
// below the range, and wrong counts of digits or arguments.
TEST(Parts, CssColours) {
  struct Case {
    const char* text;
    render::ColourParse result;
    int red, green, blue;
  } const cases[] = {
      {"white", render::ColourParse::Opaque, 255, 255, 255},
      {"ReBeccaPurple", render::ColourParse::Opaque, 0x66, 0x33, 0x99},
      {"aliceblue", render::ColourParse::Opaque, 0xf0, 0xf8, 0xff},
      {"yellowgreen", render::ColourParse::Opaque, 0x9a, 0xcd, 0x32},
      {"grey", render::ColourParse::Opaque, 128, 128, 128},
      {"#0a0", render::ColourParse::Opaque, 0, 0xaa, 0},
      {"#0a0f", render::ColourParse::Opaque, 0, 0xaa, 0},
      {"#12AB3c", render::ColourParse::Opaque, 0x12, 0xab, 0x3c},
      {"#12ab3cff", render::ColourParse::Opaque, 0x12, 0xab, 0x3c},
      {"rgb(1, 2, 3)", render::ColourParse::Opaque, 1, 2, 3},
      {"rgb(100% 0% 50%)", render::ColourParse::Opaque, 255, 0, 128},
      {"rgb(300,0,0)", render::ColourParse::Opaque, 255, 0, 0},
      {"transparent", render::ColourParse::NotOpaque, 0, 0, 0},
      {"#0000", render::ColourParse::NotOpaque, 0, 0, 0},
      {"#12ab3c00", render::ColourParse::NotOpaque, 0, 0, 0},
      {"whitesmok", render::ColourParse::NotAColour, 0, 0, 0},
      {"#12ab3", render::ColourParse::NotAColour, 0, 0, 0},
      {"#ggg", render::ColourParse::NotAColour, 0, 0, 0},
      {"rgb(1,2)", render::ColourParse::NotAColour, 0, 0, 0},
      {"rgb(1,2,3,4)", render::ColourParse::NotAColour, 0, 0, 0},
      {"rgb(-1,2,3)", render::ColourParse::NotAColour, 0, 0, 0},
      {"rgba(1,2,3,1)", render::ColourParse::NotAColour, 0, 0, 0},
      {"", render::ColourParse::NotAColour, 0, 0, 0},
  };
  for (const Case& c : cases) {
    render::Rgb colour;
    EXPECT_EQ(render::ParseCssColour(c.text, colour), c.result) << c.text;
    // Channels are compared for opaque results alone; the zeros in the other rows are fillers, so
    // they say nothing about what the parser leaves in colour.
    if (c.result != render::ColourParse::Opaque) continue;
    // Channels are fractions of 1, so adding 0.5 before the cast rounds to the nearest integer:
    // 0.5 gives 127.5 + 0.5 = 128, the value the 50% row expects, where plain truncation would
    // give 127.
    EXPECT_EQ(static_cast<int>(colour.red * 255 + 0.5), c.red) << c.text;
    EXPECT_EQ(static_cast<int>(colour.green * 255 + 0.5), c.green) << c.text;
    EXPECT_EQ(static_cast<int>(colour.blue * 255 + 0.5), c.blue) << c.text;
  }
}

// Accepts every write and keeps both its size and its bytes, so a test can check where the output
// was split apart from what it contained.
class RecordingSink final : public OutputSink {
 public:
  [[nodiscard]] bool write(std::string_view piece) override {
    pieces.push_back(piece.size());
    bytes += piece;
    return true;
  }
  std::vector<std::size_t> pieces;
  std::string bytes;
};

// cairo's pieces gathered up to 64 KiB; a piece of that size or more goes on as it is. Each side
// of the bound, for the pieces held and for one piece alone.
TEST(Parts, SinkWriterGathersPieces) {
  constexpr std::size_t kSize = render::SinkWriter::kPieceSize;
  // The sizes handed to the writer, then the sizes the sink must receive. With kSize - 10 and 11
  // the sum is one byte over the bound, so the two arrive separately; with 5, kSize + 1 and 7 the
  // held 5 bytes must go out before the large piece to keep the order.
  struct Case {
    std::vector<std::size_t> writes;
    std::vector<std::size_t> pieces;
  } const cases[] = {
      {{10, 20}, {30}},
      {{kSize - 10, 10}, {kSize}},
      {{kSize - 10, 11}, {kSize - 10, 11}},
      {{kSize - 1}, {kSize - 1}},
      {{kSize}, {kSize}},
      {{5, kSize + 1, 7}, {5, kSize + 1, 7}},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    render::SinkWriter writer(sink);
    std::string expected;
    for (std::size_t n : c.writes) {
      // The fill letter follows from the offset, so neighbouring pieces in these rows differ:
      // writes of 10 and 20 bytes are filled with 'a' and 'k'. Pieces swapped on the way would
      // then show in the bytes.
      const std::string piece(n, static_cast<char>('a' + expected.size() % 26));
      expected += piece;
      // Write has the form of cairo's write callback: the writer travels as the closure pointer,
      // and success or failure comes back as a cairo status.
      ASSERT_EQ(
          render::SinkWriter::Write(&writer, reinterpret_cast<const unsigned char*>(piece.data()),
                                    static_cast<unsigned int>(piece.size())),
          CAIRO_STATUS_SUCCESS);
    }
    // Bytes still held reach the sink only through this flush, so it has to come before the
    // comparisons: the 10 and 20 byte writes stay far below the bound.
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(sink.pieces, c.pieces);
    EXPECT_EQ(sink.bytes, expected);
  }
}

TEST(Parts, RendererMessagesReworded) {
  // The error domain, the code, "of data" and the final newline are dropped, while line, column
  // and reason stay.
  EXPECT_EQ(render::RendererMessage("XML parse error: Error domain 1 code 77 on line 3 column 46 "
                                    "of data: Premature end of data in tag svg line 1\n"),
            "XML parse error on line 3, column 46: Premature end of data in tag svg line 1");
  EXPECT_EQ(render::RendererMessage("XML does not have <svg> root"),
            "XML does not have <svg> root");
  // Text of nothing but white space counts as no message and gets a fixed sentence.
  EXPECT_EQ(render::RendererMessage(" \n"), "the renderer gave no reason");
}

// cairo's failures in the library's terms: memory, the sink's refusal, and any other status
// with cairo's own description.
TEST(Parts, CairoStatusesAsErrors) {
  EXPECT_EQ(render::CairoError(CAIRO_STATUS_NO_MEMORY).kind(), ErrorKind::OutOfMemory);
  EXPECT_EQ(render::CairoError(CAIRO_STATUS_NO_MEMORY).message(), "out of memory");
  EXPECT_EQ(render::CairoError(CAIRO_STATUS_WRITE_ERROR).kind(), ErrorKind::Write);
  // The expected text takes its ending from cairo itself, so it holds whatever wording the
  // installed cairo uses.
  const Error other = render::CairoError(CAIRO_STATUS_INVALID_SIZE);
  EXPECT_EQ(other.kind(), ErrorKind::Render);
  EXPECT_EQ(other.message(), std::string("cannot draw the page: ") +
                                 cairo_status_to_string(CAIRO_STATUS_INVALID_SIZE));
}

TEST(Parts, BuildSaysItDraws) {
  EXPECT_TRUE(render::BuiltIn());
  // Only the major versions are fixed, so a minor update of either library passes.
  EXPECT_TRUE(render::Backend().starts_with("librsvg 2.")) << render::Backend();
  EXPECT_NE(render::Backend().find(", cairo 1."), std::string::npos) << render::Backend();
}

}  // namespace
}  // namespace svgfill::testing
