#include "simd/utf8_blocks.h"

#include <cstring>
#include <vector>

#include "simd/cpu_features.h"
#include "simd/utf8_kernel.h"

// The x86 kernels are templates built for the base instructions that run as SSSE3 or AVX2 code
// only inlined into their functions (flatten): a build that inlines nothing (-O0) would call
// them across the ABI with vector registers, so it takes the plain lanes.
#if defined(SVGFILL_SIMD_SCALAR) || !(defined(__x86_64__) || defined(__ARM_NEON)) || \
    (defined(__x86_64__) && defined(__NO_INLINE__))
#include "simd/utf8_lanes_scalar.h"
#define SVGFILL_UTF8_SCALAR 1
#elif defined(__x86_64__)
#include "simd/utf8_lanes_x86.h"
#define SVGFILL_UTF8_X86 1
#else
#include "simd/utf8_lanes_neon.h"
#define SVGFILL_UTF8_NEON 1
#endif

namespace svgfill::xmltree::utf8 {

namespace {

// Whether the sequence still open at the end of the `size` bytes of `block` (after `before`)
// is complete: the state machine over the last sixteen bytes of the two.
bool EndsBetweenCharacters(const unsigned char* before, const unsigned char* block, unsigned size) {
  unsigned char last[16];
  std::memcpy(last, before + size, 16 - size);
  std::memcpy(last + 16 - size, block, size);
  return StateAfter(last) == kBetween;
}

// The kernel for each kind of lanes, each in a function built for its instructions and called
// only where the processor has them; everything it calls is built into it.
#if defined(SVGFILL_UTF8_X86)
__attribute__((target("ssse3"), flatten)) bool Blocks16AreGood(const unsigned char* before,
                                                               const unsigned char* run,
                                                               std::size_t size) {
  return kernel::RunIsGood<Ssse3Lanes>(before, run, size);
}
__attribute__((target("avx2"), flatten)) bool Blocks32AreGood(const unsigned char* before,
                                                              const unsigned char* run,
                                                              std::size_t size) {
  std::size_t done = 0;
  if (!kernel::WholeBlocksAreGood<Avx2Lanes>(before, run, size, done)) return false;
  if (done == size) return true;
  const unsigned char* last = done == 0 ? before : run + done - 16;
  return kernel::RunIsGood<Ssse3Lanes>(last, run + done, size - done);
}
#elif defined(SVGFILL_UTF8_NEON)
bool Blocks16AreGood(const unsigned char* before, const unsigned char* run, std::size_t size) {
  return kernel::RunIsGood<NeonLanes>(before, run, size);
}
#else
bool Blocks16AreGood(const unsigned char* before, const unsigned char* run, std::size_t size) {
  return kernel::RunIsGood<ScalarLanes>(before, run, size);
}
#endif

// Whether the run ends between characters, where it must.
bool EndIsGood(const unsigned char* before, const unsigned char* run, std::size_t size, bool open) {
  if (open) return true;
  if (size >= 16) return StateAfter(run + size - 16) == kBetween;
  return EndsBetweenCharacters(before, run, static_cast<unsigned>(size));
}

}  // namespace

std::span<const Method> Methods() {
  static const std::vector<Method> methods = [] {
    std::vector<Method> m{Method::States};
#if defined(SVGFILL_UTF8_X86)
    if (Cpu().ssse3) m.push_back(Method::Blocks16);
    if (Cpu().avx2) m.push_back(Method::Blocks32);
#else
    m.push_back(Method::Blocks16);
#endif
    return m;
  }();
  return methods;
}

bool RunIsGoodBy(Method method, const unsigned char* before, const unsigned char* run,
                 std::size_t size, bool open) {
  switch (method) {
    case Method::States:
      break;
    case Method::Blocks32:
#if defined(SVGFILL_UTF8_X86)
      return Blocks32AreGood(before, run, size) && EndIsGood(before, run, size, open);
#endif
      [[fallthrough]];
    case Method::Blocks16:
      return Blocks16AreGood(before, run, size) && EndIsGood(before, run, size, open);
  }
  return RunIsGoodByStates(before, run, size, open);
}

bool RunIsGood(const unsigned char* before, const unsigned char* run, std::size_t size, bool open) {
  static const Method best = Methods().back();
  return RunIsGoodBy(best, before, run, size, open);
}

bool BlockIsGood(const unsigned char* before, const unsigned char* block, unsigned size,
                 bool open) {
  return RunIsGood(before, block, size, open);
}

}  // namespace svgfill::xmltree::utf8
