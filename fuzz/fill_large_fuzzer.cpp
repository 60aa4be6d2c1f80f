// Large documents, as drawings are (the fill target takes small ones): the input is the document,
// read whole, in random pieces (tests/support/random_pieces.h) whose seed is a hash of the
// input, in blocks of 4095, 4096 or 4097 bytes as the hash chooses, and from a source that fails
// after its last byte; fill_checks.h has the checks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fill_checks.h"
#include "random_pieces.h"
#include "sources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace svgfill::fuzzing;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ULL;

  const Outcome whole = FillFed(input, {});
  CheckOutcome(whole);
  CheckSame(FillFed(input, svgfill::testing::RandomCuts(size, hash)), whole, "in random pieces");
  CheckSame(FillFed(input, svgfill::testing::EveryNBytes(size, 4095 + hash % 3)), whole,
            "in blocks of 4095 to 4097 bytes");
  CheckFailingSource(input, svgfill::testing::RandomCuts(size, hash + 1), whole);
  if (whole.kind == svgfill::ErrorKind::None) CheckSecondReading(input, whole);
  return 0;
}
