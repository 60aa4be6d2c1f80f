// The checks of the fill targets (fill_fuzzer.cpp, fill_large_fuzzer.cpp): arbitrary bytes are
// read, filled (foo -> bar, a -> b) and written. A feeding in pieces must give what the whole
// reading gives; a refusal has its kind's form of message; a source's failure after its last
// byte reaches the caller; a written document read again comes back unchanged, except where the
// writer's rules themselves change what a second reading sees. A failed check prints what it
// found and traps, which libFuzzer reports as a crash.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/error.h"

namespace svgfill::fuzzing {

struct Outcome {
  std::string text;
  std::string error;
  ErrorKind kind = ErrorKind::None;
  long long line = 0;

  bool operator==(const Outcome&) const = default;
};

// Fills `input` handed out in the pieces that `cuts` make, then end of input or `failure`.
Outcome FillFed(std::string_view input, std::vector<std::size_t> cuts, Error failure = {});

void Check(bool condition, const char* what);
// `got`, read as `feeding` says, must be `whole`.
void CheckSame(const Outcome& got, const Outcome& whole, const char* feeding);
// A written document begins with a processing instruction; a refusal has no text and a message
// of its kind's form (a syntax error names its line and one of the tokenizer's descriptions).
void CheckOutcome(const Outcome& outcome);
// Fed in the pieces of `cuts` from a source that fails after its last byte: the failure reaches
// the caller unchanged, unless the bytes before it were refused already.
void CheckFailingSource(std::string_view input, std::vector<std::size_t> cuts,
                        const Outcome& whole);
// The written text of an accepted `input` read and filled again gives `first` back, unless the
// writer's rules let it differ (SecondReadingMayDiffer).
void CheckSecondReading(std::string_view input, const Outcome& first);

}  // namespace svgfill::fuzzing
