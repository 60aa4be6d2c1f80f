#include "simd/cpu_features.h"

namespace svgfill::xmltree {

const CpuFeatures& Cpu() noexcept {
  static const CpuFeatures features = [] {
    CpuFeatures f;
#if defined(__x86_64__) && !defined(SVGFILL_SIMD_SCALAR)
    __builtin_cpu_init();
    f.ssse3 = __builtin_cpu_supports("ssse3");
    f.avx2 = f.ssse3 && __builtin_cpu_supports("avx2");
#endif
    return f;
  }();
  return features;
}

}  // namespace svgfill::xmltree
