// Sixteen bytes in a NEON register and the tests on them (every 64-bit Arm processor has NEON).
// A compare narrowed to 64 bits gives four bits a lane.
#pragma once

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "simd/byte_mask.h"

namespace svgfill::xmltree::scan::neon {

using Mask = BasicMask<4>;

class Block {
 public:
  static constexpr std::size_t kSize = 16;

  static Block Load(const unsigned char* p) {
    Block b;
    b.v_ = vld1q_u8(p);
    return b;
  }
  // The lanes equal to `c`.
  [[nodiscard]] Mask eq(unsigned char c) const { return MaskOf(vceqq_u8(v_, vdupq_n_u8(c))); }
  // The lanes equal to those of `other`.
  [[nodiscard]] Mask eq(const Block& other) const { return MaskOf(vceqq_u8(v_, other.v_)); }
  // The lanes below `c`, unsigned.
  [[nodiscard]] Mask below(unsigned char c) const { return MaskOf(vcltq_u8(v_, vdupq_n_u8(c))); }
  // The lanes from 0x80 up.
  [[nodiscard]] Mask high() const { return MaskOf(vcgeq_u8(v_, vdupq_n_u8(0x80))); }
  // The lanes within [lo, hi], unsigned.
  [[nodiscard]] Mask within(unsigned char lo, unsigned char hi) const {
    const uint8x16_t shifted = vsubq_u8(v_, vdupq_n_u8(lo));
    return MaskOf(vcleq_u8(shifted, vdupq_n_u8(static_cast<unsigned char>(hi - lo))));
  }
  // The block with 0x20 set in every lane: ASCII letters in lower case.
  [[nodiscard]] Block folded() const {
    Block b;
    b.v_ = vorrq_u8(v_, vdupq_n_u8(0x20));
    return b;
  }
  void store(unsigned char* p) const { vst1q_u8(p, v_); }

 private:
  static Mask MaskOf(uint8x16_t lanes) {
    const uint8x8_t narrowed = vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4);
    return Mask(vget_lane_u64(vreinterpret_u64_u8(narrowed), 0));
  }
  uint8x16_t v_;
};

}  // namespace svgfill::xmltree::scan::neon
