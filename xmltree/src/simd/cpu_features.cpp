#include "simd/cpu_features.h"

// glibc has asked the processor already, at start-up, and says what it found through this
// header (glibc 2.33 on); the compiler's own way asks again, with instructions that a virtual
// machine traps, which costs a small document's process tens of microseconds.
#if defined(__x86_64__) && !defined(SVGFILL_SIMD_SCALAR) && defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
// The header is written in C, whose _Bool Clang's C++ does not take (GCC's does).
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define SVGFILL_CPU_FROM_GLIBC 1
#endif
#endif

namespace svgfill::xmltree {

const CpuFeatures& Cpu() noexcept {
  static const CpuFeatures features = [] {
    CpuFeatures f;
#if defined(SVGFILL_CPU_FROM_GLIBC)
    // Active: the processor has it and the system keeps its registers.
    f.ssse3 = CPU_FEATURE_ACTIVE(SSSE3);
    f.avx2 = f.ssse3 && CPU_FEATURE_ACTIVE(AVX2);
#elif defined(__x86_64__) && !defined(SVGFILL_SIMD_SCALAR)
    __builtin_cpu_init();
    f.ssse3 = __builtin_cpu_supports("ssse3");
    f.avx2 = f.ssse3 && __builtin_cpu_supports("avx2");
#endif
    return f;
  }();
  return features;
}

}  // namespace svgfill::xmltree
