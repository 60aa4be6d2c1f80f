// Scanning runs of bytes sixteen at a time: SSE2 on x86-64, NEON on 64-bit Arm, plain loops
// elsewhere. The readers of text, names and white space, and the writer's escaping, find the
// next byte that needs a rule with these, and copy or skip everything before it in bulk.
//
// Every function may read up to 15 bytes past the end of the run it is given: callers keep that
// many readable bytes of slack after every buffer and text they scan (kScanSlack).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace svgfill::xmltree::scan {

inline constexpr std::size_t kBlock = 16;
// Readable bytes that must follow the end of every run handed to these functions.
inline constexpr std::size_t kScanSlack = 16;

// Which of the 16 lanes of a block a test holds for.
class Mask {
 public:
#if defined(__ARM_NEON) && !defined(__SSE2__)
  static constexpr unsigned kLaneBits = 4;  // narrowing a compare gives four bits a lane
#else
  static constexpr unsigned kLaneBits = 1;
#endif
  explicit constexpr Mask(std::uint64_t bits) : bits_(bits) {}

  [[nodiscard]] bool any() const {
    return bits_ != 0;
  }
  // The first lane set; only when any().
  [[nodiscard]] unsigned first() const {
    return static_cast<unsigned>(__builtin_ctzll(bits_)) / kLaneBits;
  }
  // Every lane before `lane` (0..16) and none after.
  [[nodiscard]] static Mask Before(unsigned lane) {
    return Mask(~std::uint64_t{0}).before(lane);
  }
  [[nodiscard]] bool operator==(const Mask& other) const {
    return bits_ == other.bits_;
  }
  // The lanes before `lane` (0..16).
  [[nodiscard]] Mask before(unsigned lane) const {
    unsigned bits = lane * kLaneBits;
    return Mask(bits >= 64 ? bits_ : bits_ & ((std::uint64_t{1} << bits) - 1));
  }
  // The number of lanes set; cheap when few are.
  [[nodiscard]] unsigned count() const {
    unsigned n = 0;
    for (std::uint64_t b = bits_; b != 0; b &= b - 1) ++n;
    return n / kLaneBits;
  }
  Mask operator|(Mask other) const {
    return Mask(bits_ | other.bits_);
  }
  Mask operator&(Mask other) const {
    return Mask(bits_ & other.bits_);
  }
  Mask operator~() const {
    return Mask(~bits_ & kAll);
  }

 private:
  static constexpr std::uint64_t kAll = kLaneBits == 4 ? ~std::uint64_t{0} : 0xFFFF;
  std::uint64_t bits_;
};

// Sixteen bytes in a vector register, and the tests on them.
class Block {
 public:
  static Block Load(const unsigned char* p) {
    Block b;
#if defined(__SSE2__)
    b.v_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
#elif defined(__ARM_NEON)
    b.v_ = vld1q_u8(p);
#else
    std::memcpy(b.v_, p, kBlock);
#endif
    return b;
  }

  // The lanes equal to `c`.
  [[nodiscard]] Mask eq(unsigned char c) const {
#if defined(__SSE2__)
    return MaskOf(_mm_cmpeq_epi8(v_, _mm_set1_epi8(static_cast<char>(c))));
#elif defined(__ARM_NEON)
    return MaskOf(vceqq_u8(v_, vdupq_n_u8(c)));
#else
    std::uint64_t m = 0;
    for (unsigned i = 0; i < kBlock; ++i) m |= std::uint64_t{v_[i] == c} << i;
    return Mask(m);
#endif
  }
  // The lanes equal to those of `other`.
  [[nodiscard]] Mask eq(const Block& other) const {
#if defined(__SSE2__)
    return MaskOf(_mm_cmpeq_epi8(v_, other.v_));
#elif defined(__ARM_NEON)
    return MaskOf(vceqq_u8(v_, other.v_));
#else
    std::uint64_t m = 0;
    for (unsigned i = 0; i < kBlock; ++i) m |= std::uint64_t{v_[i] == other.v_[i]} << i;
    return Mask(m);
#endif
  }
  // The lanes below `c`, unsigned.
  [[nodiscard]] Mask below(unsigned char c) const {
#if defined(__SSE2__)
    // x < c exactly when min(x, c - 1) == x; c is never 0 here.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(c - 1));
    return MaskOf(_mm_cmpeq_epi8(_mm_min_epu8(v_, limit), v_));
#elif defined(__ARM_NEON)
    return MaskOf(vcltq_u8(v_, vdupq_n_u8(c)));
#else
    std::uint64_t m = 0;
    for (unsigned i = 0; i < kBlock; ++i) m |= std::uint64_t{v_[i] < c} << i;
    return Mask(m);
#endif
  }
  // The lanes from 0x80 up.
  [[nodiscard]] Mask high() const {
#if defined(__SSE2__)
    return Mask(static_cast<std::uint64_t>(_mm_movemask_epi8(v_)));
#elif defined(__ARM_NEON)
    return MaskOf(vcgeq_u8(v_, vdupq_n_u8(0x80)));
#else
    std::uint64_t m = 0;
    for (unsigned i = 0; i < kBlock; ++i) m |= std::uint64_t{v_[i] >= 0x80} << i;
    return Mask(m);
#endif
  }
  // The lanes within [lo, hi], unsigned.
  [[nodiscard]] Mask within(unsigned char lo, unsigned char hi) const {
#if defined(__SSE2__)
    // x - lo wraps above hi - lo for every x outside the range.
    const __m128i shifted = _mm_sub_epi8(v_, _mm_set1_epi8(static_cast<char>(lo)));
    const __m128i span = _mm_set1_epi8(static_cast<char>(hi - lo));
    return MaskOf(_mm_cmpeq_epi8(_mm_min_epu8(shifted, span), shifted));
#elif defined(__ARM_NEON)
    const uint8x16_t shifted = vsubq_u8(v_, vdupq_n_u8(lo));
    return MaskOf(vcleq_u8(shifted, vdupq_n_u8(static_cast<unsigned char>(hi - lo))));
#else
    std::uint64_t m = 0;
    for (unsigned i = 0; i < kBlock; ++i) m |= std::uint64_t{v_[i] >= lo && v_[i] <= hi} << i;
    return Mask(m);
#endif
  }
  // The block with 0x20 set in every lane: ASCII letters in lower case.
  [[nodiscard]] Block folded() const {
    Block b;
#if defined(__SSE2__)
    b.v_ = _mm_or_si128(v_, _mm_set1_epi8(0x20));
#elif defined(__ARM_NEON)
    b.v_ = vorrq_u8(v_, vdupq_n_u8(0x20));
#else
    for (unsigned i = 0; i < kBlock; ++i) b.v_[i] = static_cast<unsigned char>(v_[i] | 0x20);
#endif
    return b;
  }

  void store(unsigned char* p) const {
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v_);
#elif defined(__ARM_NEON)
    vst1q_u8(p, v_);
#else
    std::memcpy(p, v_, kBlock);
#endif
  }

 private:
#if defined(__SSE2__)
  static Mask MaskOf(__m128i lanes) {
    return Mask(static_cast<std::uint64_t>(_mm_movemask_epi8(lanes)));
  }
  __m128i v_;
#elif defined(__ARM_NEON)
  static Mask MaskOf(uint8x16_t lanes) {
    const uint8x8_t narrowed = vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4);
    return Mask(vget_lane_u64(vreinterpret_u64_u8(narrowed), 0));
  }
  uint8x16_t v_;
#else
  unsigned char v_[kBlock];
#endif
};

// Where a scan stopped, and the line feeds it passed.
struct Stop {
  std::size_t at;     // index of the first byte that needs its rule, or the run's size
  std::size_t lines;  // line feeds before `at`
};

// Copies the bytes of [p, p + size) to `out` up to the first byte for which `stops` holds,
// counting the line feeds on the way. `out` must have room for `size` bytes plus kScanSlack.
template <class Stops>
[[nodiscard]] inline Stop CopyUntil(const unsigned char* p, std::size_t size, unsigned char* out,
                                    Stops stops) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < size; i += kBlock) {
    const Block b = Block::Load(p + i);
    const std::size_t left = size - i;
    Mask hits = stops(b);
    Mask feeds = b.eq('\n');
    if (left < kBlock) {
      hits = hits | ~Mask(~std::uint64_t{0}).before(static_cast<unsigned>(left));
    }
    b.store(out + i);
    if (hits.any()) {
      const unsigned at = hits.first();
      return {i + at, lines + feeds.before(at).count()};
    }
    lines += feeds.count();
  }
  return {size, lines};
}

// CopyUntil without counting line feeds, two blocks a step: for the writer. Returns where it
// stopped.
template <class Stops>
[[nodiscard]] inline std::size_t CopyBefore(const unsigned char* p, std::size_t size,
                                            unsigned char* out, Stops stops) {
  std::size_t i = 0;
  for (; i + 2 * kBlock <= size; i += 2 * kBlock) {
    const Block a = Block::Load(p + i);
    const Block b = Block::Load(p + i + kBlock);
    const Mask hitsA = stops(a);
    const Mask hitsB = stops(b);
    a.store(out + i);
    b.store(out + i + kBlock);
    if ((hitsA | hitsB).any()) return hitsA.any() ? i + hitsA.first() : i + kBlock + hitsB.first();
  }
  for (; i < size; i += kBlock) {
    const Block b = Block::Load(p + i);
    const std::size_t left = size - i;
    Mask hits = stops(b);
    if (left < kBlock) hits = hits | ~Mask::Before(static_cast<unsigned>(left));
    b.store(out + i);
    if (hits.any()) return i + hits.first();
  }
  return size;
}

// Skips the bytes of [p, p + size) up to the first for which `stops` holds, counting line feeds.
template <class Stops>
[[nodiscard]] inline Stop SkipUntil(const unsigned char* p, std::size_t size, Stops stops) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < size; i += kBlock) {
    const Block b = Block::Load(p + i);
    const std::size_t left = size - i;
    Mask hits = stops(b);
    if (left < kBlock) {
      hits = hits | ~Mask(~std::uint64_t{0}).before(static_cast<unsigned>(left));
    }
    const Mask feeds = b.eq('\n');
    if (hits.any()) {
      const unsigned at = hits.first();
      return {i + at, lines + feeds.before(at).count()};
    }
    lines += feeds.count();
  }
  return {size, lines};
}

// The tests the reader and writer scan with.
struct WhiteSpaceEnds {  // any byte but space, tab, line feed and carriage return
  Mask operator()(const Block& b) const {
    return ~(b.eq(' ') | b.eq('\n') | b.eq('\t') | b.eq('\r'));
  }
};
struct NameEnds {  // any byte that cannot stand in a name: not a letter, digit, _ : . - or >= 0x80
  Mask operator()(const Block& b) const {
    const Mask letter = b.folded().within('a', 'z');
    const Mask digit = b.within('0', '9');
    // '-' and '.' are 0x2D and 0x2E; ':' is 0x3A.
    const Mask punct = b.within('-', '.') | b.eq(':') | b.eq('_');
    return ~(letter | digit | punct | b.high());
  }
};
// The bytes of a text that need a rule of the reader. An attribute value: its quote, "<", "&",
// control characters other than tab and line feed (a carriage return among them), and bytes
// beyond ASCII, whose encoding the value's quick reading leaves to the general one.
template <unsigned char Quote>
struct ValueStops {
  Mask operator()(const Block& b) const {
    const Mask control = b.below(0x20) & ~(b.eq('\t') | b.eq('\n'));
    return b.eq(Quote) | b.eq('<') | b.eq('&') | control | b.high();
  }
};
// The same three, less the bytes beyond ASCII: for the reader of a text that checks those as it
// copies them.
struct CharDataRules {
  Mask operator()(const Block& b) const {
    const Mask control = b.below(0x20) & ~(b.eq('\t') | b.eq('\n'));
    return b.eq('<') | b.eq('&') | b.eq(']') | control;
  }
};
template <unsigned char Quote>
struct ValueRules {
  Mask operator()(const Block& b) const {
    const Mask control = b.below(0x20) & ~(b.eq('\t') | b.eq('\n'));
    return b.eq(Quote) | b.eq('<') | b.eq('&') | control;
  }
};
struct CDataRules {
  Mask operator()(const Block& b) const {
    const Mask control = b.below(0x20) & ~(b.eq('\t') | b.eq('\n'));
    return b.eq(']') | control;
  }
};

// The five characters the writer escapes.
struct EscapedCharacters {
  Mask operator()(const Block& b) const {
    return b.eq('&') | b.eq('<') | b.eq('>') | b.eq('"') | b.eq('\'');
  }
};
// The bytes that matter in a directive outside quotes: the quotes, "<" and ">".
struct DirectiveStops {
  Mask operator()(const Block& b) const { return b.eq('"') | b.eq('\'') | b.eq('<') | b.eq('>'); }
};
// One byte value, for markup whose content runs to a fixed byte ("-" of "-->", "?" of "?>").
template <unsigned char C>
struct ByteIs {
  Mask operator()(const Block& b) const { return b.eq(C); }
};

}  // namespace svgfill::xmltree::scan
