// What the reader takes from the system about the processor agrees with what the processor says
// when asked directly, so that no build goes without the kernels its processor can run, or
// runs one it cannot.
#include <gtest/gtest.h>

#include "simd/cpu_features.h"

namespace svgfill::testing {
namespace {

TEST(CpuFeatures, AgreeWithTheProcessorAskedDirectly) {
  const xmltree::CpuFeatures& cpu = xmltree::Cpu();
#if defined(__x86_64__) && !defined(SVGFILL_SIMD_SCALAR)
  __builtin_cpu_init();
  const bool ssse3 = __builtin_cpu_supports("ssse3");
  EXPECT_EQ(cpu.ssse3, ssse3);
  EXPECT_EQ(cpu.avx2, ssse3 && __builtin_cpu_supports("avx2"));
#else
  EXPECT_FALSE(cpu.ssse3);
  EXPECT_FALSE(cpu.avx2);
#endif
  EXPECT_EQ(&xmltree::Cpu(), &cpu);  // asked once
}

}  // namespace
}  // namespace svgfill::testing
