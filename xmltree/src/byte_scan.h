// Finding the first of a few byte values in a run: sixteen bytes at a time with the compiler's
// portable vector types (SSE2 on x86-64, NEON on 64-bit Arm), then byte by byte in the block
// that holds a hit.
#pragma once

#include <cstddef>
#include <cstring>

namespace svgfill::xmltree {

// The index in [0, size) of the first byte equal to one of `a`..`e`, or `size` when none is.
// Callers with fewer than five values repeat one.
[[nodiscard]] inline std::size_t FindFirstOf5(const unsigned char* bytes, std::size_t size,
                                              unsigned char a, unsigned char b, unsigned char c,
                                              unsigned char d, unsigned char e) {
  std::size_t i = 0;
#if defined(__GNUC__) || defined(__clang__)
  typedef unsigned char Block __attribute__((vector_size(16)));
  const Block va = {a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a};
  const Block vb = {b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b};
  const Block vc = {c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};
  const Block vd = {d, d, d, d, d, d, d, d, d, d, d, d, d, d, d, d};
  const Block ve = {e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e};
  for (; i + 16 <= size; i += 16) {
    Block block;
    std::memcpy(&block, bytes + i, 16);
    Block hits = (block == va) | (block == vb) | (block == vc) | (block == vd) | (block == ve);
    unsigned long long halves[2];
    std::memcpy(halves, &hits, 16);
    if ((halves[0] | halves[1]) != 0) break;
  }
#endif
  for (; i < size; ++i) {
    unsigned char x = bytes[i];
    if (x == a || x == b || x == c || x == d || x == e) return i;
  }
  return size;
}

// The number of line feeds among the `size` bytes.
[[nodiscard]] inline long long CountLineFeeds(const unsigned char* bytes, std::size_t size) {
  long long lines = 0;
  const unsigned char* end = bytes + size;
  if (size < 32) {
    for (; bytes < end; ++bytes) lines += *bytes == '\n';
    return lines;
  }
  while (bytes < end) {
    const void* hit = std::memchr(bytes, '\n', static_cast<std::size_t>(end - bytes));
    if (hit == nullptr) break;
    ++lines;
    bytes = static_cast<const unsigned char*>(hit) + 1;
  }
  return lines;
}

// The length of the run of printable ASCII (0x20 to 0x7F) that `bytes` begins with.
[[nodiscard]] inline std::size_t PrintableAsciiRun(const unsigned char* bytes, std::size_t size) {
  std::size_t i = 0;
#if defined(__GNUC__) || defined(__clang__)
  typedef unsigned char Block __attribute__((vector_size(16)));
  const Block low = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
  const Block span = {0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60,
                      0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60};
  for (; i + 16 <= size; i += 16) {
    Block block;
    std::memcpy(&block, bytes + i, 16);
    // Outside 0x20..0x7F the difference wraps to 0x60 or more.
    Block outside = (block - low) >= span;
    unsigned long long halves[2];
    std::memcpy(halves, &outside, 16);
    if ((halves[0] | halves[1]) != 0) break;
  }
#endif
  while (i < size && bytes[i] >= 0x20 && bytes[i] < 0x80) ++i;
  return i;
}

}  // namespace svgfill::xmltree
