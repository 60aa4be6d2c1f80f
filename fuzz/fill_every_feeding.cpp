// The fill checks (fill_checks.h) through every feeding of the reading tests: whole, a byte at a
// time, 7 bytes at a time, blocks of 4095, 4096 and 4097 bytes, and a source that fails after its
// last byte whole and a byte at a time. Too slow for fuzzing large inputs; CTest replays the
// seeds of fuzz/corpus/fill through it (fuzz.fill_seeds) with replay_main.cpp.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fill_checks.h"
#include "sources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace svgfill::fuzzing;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Outcome whole = FillFed(input, {});
  CheckOutcome(whole);
  for (const svgfill::testing::Feeding& feeding : svgfill::testing::AllFeedings()) {
    CheckSame(FillFed(input, feeding.cuts(size)), whole, feeding.name);
  }
  CheckFailingSource(input, {}, whole);
  CheckFailingSource(input, svgfill::testing::EveryNBytes(size, 1), whole);
  if (whole.kind == svgfill::ErrorKind::None) CheckSecondReading(input, whole);
  return 0;
}
