// The lanes the UTF-8 kernel (utf8_kernel.h) works on, one byte at a time: for the build without
// vector blocks (SVGFILL_SIMD=scalar), and the plain form the tests compare the others with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace svgfill::xmltree::utf8 {

struct ScalarLanes {
  static constexpr std::size_t kSize = 16;
  unsigned char v[kSize];

  static ScalarLanes Load(const unsigned char* p) {
    ScalarLanes l;
    std::memcpy(l.v, p, kSize);
    return l;
  }
  // Lanes whose sixteen bytes before the first lane are the sixteen at `before`.
  static ScalarLanes Before(const unsigned char* before) { return Load(before); }
  static ScalarLanes Splat(unsigned char c) {
    ScalarLanes l;
    std::memset(l.v, c, kSize);
    return l;
  }
  // Each lane's byte `N` (1..3) lanes back, from `previous` before the first.
  template <int N>
  static ScalarLanes Back(ScalarLanes input, ScalarLanes previous) {
    ScalarLanes l;
    std::memcpy(l.v, previous.v + kSize - N, N);
    std::memcpy(l.v + N, input.v, kSize - N);
    return l;
  }
  // The entry of the sixteen-byte `table` at each lane's value (0..15).
  static ScalarLanes Lookup(const unsigned char* table, ScalarLanes index) {
    return Each(index, [table](unsigned char i) { return table[i & 0x0F]; });
  }
  ScalarLanes highHalves() const {
    return Each(*this, [](unsigned char x) { return static_cast<unsigned char>(x >> 4); });
  }
  ScalarLanes lowHalves() const {
    return Each(*this, [](unsigned char x) { return static_cast<unsigned char>(x & 0x0F); });
  }
  static ScalarLanes SubtractSaturated(ScalarLanes a, ScalarLanes b) {
    return Both(a, b, [](unsigned char x, unsigned char y) {
      return static_cast<unsigned char>(x > y ? x - y : 0);
    });
  }
  static ScalarLanes Equal(ScalarLanes a, ScalarLanes b) {
    return Both(a, b, [](unsigned char x, unsigned char y) {
      return static_cast<unsigned char>(x == y ? 0xFF : 0);
    });
  }
  friend ScalarLanes operator&(ScalarLanes a, ScalarLanes b) {
    return Both(a, b,
                [](unsigned char x, unsigned char y) { return static_cast<unsigned char>(x & y); });
  }
  friend ScalarLanes operator|(ScalarLanes a, ScalarLanes b) {
    return Both(a, b,
                [](unsigned char x, unsigned char y) { return static_cast<unsigned char>(x | y); });
  }
  friend ScalarLanes operator^(ScalarLanes a, ScalarLanes b) {
    return Both(a, b,
                [](unsigned char x, unsigned char y) { return static_cast<unsigned char>(x ^ y); });
  }
  // A bit for each lane that is not zero.
  std::uint32_t nonZero() const {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kSize; ++i) bits |= std::uint32_t{v[i] != 0} << i;
    return bits;
  }

 private:
  template <class F>
  static ScalarLanes Each(ScalarLanes a, F f) {
    ScalarLanes l;
    for (std::size_t i = 0; i < kSize; ++i) l.v[i] = f(a.v[i]);
    return l;
  }
  template <class F>
  static ScalarLanes Both(ScalarLanes a, ScalarLanes b, F f) {
    ScalarLanes l;
    for (std::size_t i = 0; i < kSize; ++i) l.v[i] = f(a.v[i], b.v[i]);
    return l;
  }
};

}  // namespace svgfill::xmltree::utf8
