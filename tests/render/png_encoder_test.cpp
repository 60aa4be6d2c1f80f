// svgfill's PNG writer against cairo's: the same surfaces, read back by cairo's reader (libpng,
// which checks every CRC), give the same pixels exactly; the IDAT chunks are cut at 64 KiB.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "owned.h"
#include "png_encoder.h"
#include "render_support.h"
#include "sink_writer.h"

namespace svgfill::testing {
namespace {

// Encodes hand-filled cairo surfaces twice, with EncodePng and with cairo's own writer, and
// demands that both files decode to equal pixels. MakeSurface fills a surface and ExpectSamePixels
// drives the rest: it encodes through Ours and Cairos, decodes both with ReadPng, then splits our
// file with Chunks to check the chunk order, the resolution and the IDAT sizes.
struct Chunk {
  std::string type;
  std::string data;
};

// Skips the 8-byte signature, then steps over chunks of 12 + length bytes: length, type and CRC
// take four each. Data cut short is returned short, as substr clamps.
std::vector<Chunk> Chunks(const std::string& png) {
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    // The cast through unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise sign-extend and spoil the OR below.
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i]));
    };
    const std::uint32_t length =
        byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
    at += 12 + length;
  }
  return chunks;
}

std::string Ours(cairo_surface_t* surface, double dpi) {
  std::string bytes;
  xmltree::StringSink sink(bytes);
  render::SinkWriter writer(sink);
  const Error err = render::EncodePng(surface, dpi, writer);
  EXPECT_FALSE(err) << err.message();
  EXPECT_TRUE(writer.flush());
  return bytes;
}

std::string Cairos(cairo_surface_t* surface) {
  std::string bytes;
  xmltree::StringSink sink(bytes);
  render::SinkWriter writer(sink);
  EXPECT_EQ(cairo_surface_write_to_png_stream(surface, &render::SinkWriter::Write, &writer),
            CAIRO_STATUS_SUCCESS);
  EXPECT_TRUE(writer.flush());
  return bytes;
}

// A surface of `format` whose pixels `pixel(x, y)` gives as unpremultiplied ARGB.
template <typename Pixel>
render::SurfacePtr MakeSurface(cairo_format_t format, int width, int height, Pixel pixel) {
  render::SurfacePtr surface(cairo_image_surface_create(format, width, height));
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixel(x, y);
      const std::uint32_t a = format == CAIRO_FORMAT_ARGB32 ? p >> 24 : 255;
      // Adding 127 rounds to nearest: c = 128 at a = 3 is 384 / 255, stored as 2 and not 1. With a
      // = 255 the channel is unchanged.
      const auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | premultiply((p >> 16) & 0xff) << 16 | premultiply((p >> 8) & 0xff) << 8 |
               premultiply(p & 0xff);
    }
  }
  // The pixels were written directly into memory, so cairo must be told before it reads the
  // surface again.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

void ExpectSamePixels(cairo_surface_t* surface, int idatChunks, double dpi) {
  const std::string ours = Ours(surface, dpi);
  const Image mine = ReadPng(ours);
  const Image theirs = ReadPng(Cairos(surface));
  // ReadPng gives an empty image when decoding fails, so the width is compared with the surface
  // itself: two empty images would otherwise pass as equal.
  ASSERT_EQ(mine.width, cairo_image_surface_get_width(surface));
  ASSERT_EQ(mine.height, theirs.height);
  EXPECT_TRUE(mine.pixels == theirs.pixels);

  const std::vector<Chunk> chunks = Chunks(ours);
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks[1].type, "pHYs");
  const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  const std::string& phys = chunks[1].data;
  // Bytes 2 and 3 are the low half of the big-endian horizontal density. 96 dpi gives 3780 = 14 *
  // 256 + 196 per metre; the largest used here, 300 dpi, gives 11811, within 16 bits.
  EXPECT_EQ(static_cast<std::uint32_t>(static_cast<unsigned char>(phys[2])) << 8 |
                static_cast<unsigned char>(phys[3]),
            perMetre);
  EXPECT_EQ(chunks.back().type, "IEND");
  int idat = 0;
  for (std::size_t i = 2; i + 1 < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].type, "IDAT");
    ++idat;
    // Every IDAT but the last is full.
    if (i + 2 < chunks.size()) {
      EXPECT_EQ(chunks[i].data.size(), 64u * 1024);
    }
    EXPECT_LE(chunks[i].data.size(), 64u * 1024);
  }
  EXPECT_EQ(idat, idatChunks);
}

TEST(PngEncoder, EveryAlphaAndColourAsCairoWritesThem) {
  // Every alpha with every channel value somewhere: unpremultiplying is where writers differ.
  const auto ramp = MakeSurface(CAIRO_FORMAT_ARGB32, 256, 64, [](int x, int y) {
    const auto a = static_cast<std::uint32_t>(x);
    const auto c = static_cast<std::uint32_t>(y * 4);
    return a << 24 | c << 16 | (255 - c) << 8 | ((c * 7) & 0xff);
  });
  ExpectSamePixels(ramp.get(), 1, 96);
  const auto opaque = MakeSurface(CAIRO_FORMAT_RGB24, 97, 31, [](int x, int y) {
    return static_cast<std::uint32_t>(x * 2) << 16 | static_cast<std::uint32_t>(y * 8) << 8 | 0x40;
  });
  ExpectSamePixels(opaque.get(), 1, 300);
}

// Noise does not compress: its 480,000 bytes of samples need eight IDAT chunks, the last short.
TEST(PngEncoder, ChunksCutAt64KiB) {
  // The fixed seed repeats the same noise on every run. Eight chunks hold while the compressed
  // size stays above 7 * 65536 = 458752 bytes and within 524288.
  std::mt19937 random(7);
  const auto noise = MakeSurface(CAIRO_FORMAT_ARGB32, 400, 300, [&random](int, int) {
    return static_cast<std::uint32_t>(random());
  });
  ExpectSamePixels(noise.get(), 8, 72);
}

}  // namespace
}  // namespace svgfill::testing
