#include "png_encoder.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace svgfill::render {

namespace {

// The level and the row filter: on the benchmark's badge (bench/render), level 3 with the Up
// filter writes a file a seventh larger than cairo's writer and takes a third less CPU for the
// whole PNG, drawing included.
constexpr int kLevel = 3;
constexpr unsigned char kFilterUp = 2;
constexpr std::size_t kChunkSize = 64 * 1024;  // the most compressed bytes in one IDAT chunk

void PutUint32(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>((value >> 16) & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
  out += static_cast<char>(value & 0xff);
}

// One chunk: its length, type and data, and the CRC of type and data.
bool WriteChunk(SinkWriter& writer, const char* type, const unsigned char* data,
                std::size_t length) {
  std::string head;
  PutUint32(head, static_cast<std::uint32_t>(length));
  head.append(type, 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (length != 0) crc = crc32(crc, data, static_cast<uInt>(length));
  std::string tail;
  PutUint32(tail, static_cast<std::uint32_t>(crc));
  const auto put = [&writer](const void* bytes, std::size_t n) {
    return n == 0 || SinkWriter::Write(&writer, static_cast<const unsigned char*>(bytes),
                                       static_cast<unsigned int>(n)) == CAIRO_STATUS_SUCCESS;
  };
  return put(head.data(), head.size()) && put(data, length) && put(tail.data(), tail.size());
}

// One row of pixels as PNG samples: RGBA without premultiplied alpha, or RGB.
void RowSamples(const std::uint32_t* pixels, int width, bool alpha, unsigned char* out) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = pixels[x];
    const unsigned a = p >> 24;
    unsigned r = (p >> 16) & 0xff;
    unsigned g = (p >> 8) & 0xff;
    unsigned b = p & 0xff;
    if (alpha) {
      if (a == 0) {
        r = g = b = 0;
      } else if (a != 255) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
    }
    *out++ = static_cast<unsigned char>(r);
    *out++ = static_cast<unsigned char>(g);
    *out++ = static_cast<unsigned char>(b);
    if (alpha) *out++ = static_cast<unsigned char>(a);
  }
}

class Deflater {
 public:
  Deflater() = default;
  ~Deflater() {
    if (open_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  [[nodiscard]] bool open() {
    open_ = deflateInit(&stream_, kLevel) == Z_OK;
    return open_;
  }
  // Compresses `length` bytes (all that is left at `flush` == Z_FINISH), writing IDAT chunks.
  [[nodiscard]] Error feed(const unsigned char* data, std::size_t length, int flush,
                           std::vector<unsigned char>& out, SinkWriter& writer) {
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(length);
    for (;;) {
      stream_.next_out = out.data() + used_;
      stream_.avail_out = static_cast<uInt>(out.size() - used_);
      const int status = deflate(&stream_, flush);
      if (status == Z_STREAM_ERROR || status == Z_MEM_ERROR) return OutOfMemoryError();
      used_ = out.size() - stream_.avail_out;
      if (used_ == out.size() || (status == Z_STREAM_END && used_ != 0)) {
        if (!WriteChunk(writer, "IDAT", out.data(), used_)) return CairoWriteError();
        used_ = 0;
      }
      if (status == Z_STREAM_END) return {};
      if (flush != Z_FINISH && stream_.avail_in == 0 && stream_.avail_out != 0) return {};
    }
  }

 private:
  static Error CairoWriteError() {
    return Error(ErrorKind::Write, "the output refused the drawing's bytes");
  }
  z_stream stream_{};
  bool open_ = false;
  std::size_t used_ = 0;
};

}  // namespace

Error EncodePng(cairo_surface_t* surface, double dpi, SinkWriter& writer) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const std::size_t channels = alpha ? 4 : 3;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;

  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (SinkWriter::Write(&writer, kSignature, sizeof kSignature) != CAIRO_STATUS_SUCCESS) {
    return Error(ErrorKind::Write, "the output refused the drawing's bytes");
  }
  std::string header;
  PutUint32(header, static_cast<std::uint32_t>(width));
  PutUint32(header, static_cast<std::uint32_t>(height));
  header += '\x08';                   // 8 bits a sample
  header += alpha ? '\x06' : '\x02';  // RGBA or RGB
  header += std::string(3, '\0');     // deflate, adaptive filtering, not interlaced
  const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  std::string physical;
  PutUint32(physical, perMetre);
  PutUint32(physical, perMetre);
  physical += '\x01';  // the unit is the metre
  if (!WriteChunk(writer, "IHDR", reinterpret_cast<const unsigned char*>(header.data()),
                  header.size()) ||
      !WriteChunk(writer, "pHYs", reinterpret_cast<const unsigned char*>(physical.data()),
                  physical.size())) {
    return Error(ErrorKind::Write, "the output refused the drawing's bytes");
  }

  // Each row filtered against the one above it (the first against zeros), a filter byte first.
  std::vector<unsigned char> previous(rowBytes, 0);
  std::vector<unsigned char> current(rowBytes);
  std::vector<unsigned char> filtered(rowBytes + 1);
  std::vector<unsigned char> compressed(kChunkSize);
  Deflater deflater;
  if (!deflater.open()) return OutOfMemoryError();
  for (int y = 0; y < height; ++y) {
    RowSamples(
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride),
        width, alpha, current.data());
    filtered[0] = kFilterUp;
    for (std::size_t i = 0; i < rowBytes; ++i) {
      filtered[i + 1] = static_cast<unsigned char>(current[i] - previous[i]);
    }
    if (Error err =
            deflater.feed(filtered.data(), filtered.size(), Z_NO_FLUSH, compressed, writer)) {
      return err;
    }
    previous.swap(current);
  }
  if (Error err = deflater.feed(nullptr, 0, Z_FINISH, compressed, writer)) return err;
  if (!WriteChunk(writer, "IEND", nullptr, 0)) {
    return Error(ErrorKind::Write, "the output refused the drawing's bytes");
  }
  return {};
}

}  // namespace svgfill::render
