// The lanes the UTF-8 kernel (utf8_kernel.h) works on, on 64-bit Arm: sixteen bytes in a NEON
// register, which every such processor has.
#pragma once

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

namespace svgfill::xmltree::utf8 {

struct NeonLanes {
  static constexpr std::size_t kSize = 16;
  uint8x16_t v;

  static NeonLanes Load(const unsigned char* p) { return {vld1q_u8(p)}; }
  // Lanes whose sixteen bytes before the first lane are the sixteen at `before`.
  static NeonLanes Before(const unsigned char* before) { return Load(before); }
  static NeonLanes Splat(unsigned char c) { return {vdupq_n_u8(c)}; }
  // Each lane's byte `N` (1..3) lanes back, from `previous` before the first.
  template <int N>
  static NeonLanes Back(NeonLanes input, NeonLanes previous) {
    return {vextq_u8(previous.v, input.v, 16 - N)};
  }
  // The entry of the sixteen-byte `table` at each lane's value (0..15).
  static NeonLanes Lookup(const unsigned char* table, NeonLanes index) {
    return {vqtbl1q_u8(vld1q_u8(table), index.v)};
  }
  NeonLanes highHalves() const { return {vshrq_n_u8(v, 4)}; }
  NeonLanes lowHalves() const { return {vandq_u8(v, vdupq_n_u8(0x0F))}; }
  static NeonLanes SubtractSaturated(NeonLanes a, NeonLanes b) { return {vqsubq_u8(a.v, b.v)}; }
  static NeonLanes Equal(NeonLanes a, NeonLanes b) { return {vceqq_u8(a.v, b.v)}; }
  friend NeonLanes operator&(NeonLanes a, NeonLanes b) { return {vandq_u8(a.v, b.v)}; }
  friend NeonLanes operator|(NeonLanes a, NeonLanes b) { return {vorrq_u8(a.v, b.v)}; }
  friend NeonLanes operator^(NeonLanes a, NeonLanes b) { return {veorq_u8(a.v, b.v)}; }
  // A bit for each lane that is not zero.
  std::uint32_t nonZero() const {
    alignas(16) static constexpr unsigned char kBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                            1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t bits = vandq_u8(vtstq_u8(v, v), vld1q_u8(kBits));
    return vaddv_u8(vget_low_u8(bits)) | (std::uint32_t{vaddv_u8(vget_high_u8(bits))} << 8);
  }
};

}  // namespace svgfill::xmltree::utf8
