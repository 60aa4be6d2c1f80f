// What the processor offers beyond what the build takes for granted: the one place that asks.
// Every x86-64 processor has SSE2 and every 64-bit Arm processor NEON, which the byte scans use
// (byte_scan.h); the UTF-8 test and the copy of texts (text_runs.cpp) use more where it is there.
#pragma once

namespace svgfill::xmltree {

struct CpuFeatures {
  bool ssse3 = false;  // x86-64: the byte shuffle
  bool avx2 = false;   // x86-64: thirty-two bytes a register
};

// Asked once, on first use.
[[nodiscard]] const CpuFeatures& Cpu() noexcept;

}  // namespace svgfill::xmltree
