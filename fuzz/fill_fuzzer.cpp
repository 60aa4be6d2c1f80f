// Small documents fed in the pieces that the input itself chooses, so that the fuzzer can keep
// and vary a cut that matters. The first six bytes choose the feeding, the rest is the document:
//   byte 0, bits 0-1: 0  pieces whose sizes cycle through bytes 1 to 5, each plus one (1-256);
//                     1  two cuts, at the offsets in bytes 1-2 and 3-4 (low byte first);
//                     2  random pieces (tests/support/random_pieces.h) of the seed in bytes 1-5;
//                     3  a byte at a time;
//   byte 0, bit 7:    the source fails after its last byte.
// The document read whole must be read the same in those pieces (fill_checks.h has the rest).
// fill_large_fuzzer.cpp takes large documents.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fill_checks.h"
#include "random_pieces.h"
#include "sources.h"

namespace {

constexpr std::size_t kHeader = 6;

std::vector<std::size_t> ChosenCuts(const std::uint8_t* header, std::size_t size) {
  std::vector<std::size_t> cuts;
  switch (header[0] & 3) {
    case 0:
      for (std::size_t at = 0, i = 0;; ++i) {
        at += header[1 + i % 5] + std::size_t{1};
        if (at >= size) break;
        cuts.push_back(at);
      }
      break;
    case 1:
      cuts = {header[1] + std::size_t{header[2]} * 256, header[3] + std::size_t{header[4]} * 256};
      break;
    case 2: {
      std::uint64_t seed = 0;
      for (std::size_t i = 1; i < kHeader; ++i) seed = seed << 8 | header[i];
      cuts = svgfill::testing::RandomCuts(size, seed);
      break;
    }
    default:
      cuts = svgfill::testing::EveryNBytes(size, 1);
      break;
  }
  return cuts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace svgfill::fuzzing;
  std::uint8_t header[kHeader] = {};
  const std::size_t taken = size < kHeader ? size : kHeader;
  for (std::size_t i = 0; i < taken; ++i) header[i] = data[i];
  const std::string_view input(reinterpret_cast<const char*>(data) + taken, size - taken);

  const Outcome whole = FillFed(input, {});
  CheckOutcome(whole);
  std::vector<std::size_t> cuts = ChosenCuts(header, input.size());
  if (header[0] & 0x80) {
    CheckFailingSource(input, std::move(cuts), whole);
  } else {
    CheckSame(FillFed(input, std::move(cuts)), whole, "in the chosen pieces");
  }
  if (whole.kind == svgfill::ErrorKind::None) CheckSecondReading(input, whole);
  return 0;
}
