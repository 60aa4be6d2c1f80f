// Reads a document and writes it back, through every feeding; the results must agree.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "second_reading.h"
#include "sources.h"
#include "svgfill/xmltree/document.h"

namespace svgfill::testing {

struct RoundTrip {
  std::string output;    // the written document, when it was read
  std::string error;     // the error text, when it was refused
  long long offset = 0;  // where the error stands in the input
};

inline RoundTrip ReadAndWriteOnce(std::string_view input, std::vector<std::size_t> cuts) {
  SplitSource source(input, std::move(cuts));
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  if (parsed.err) return {"", parsed.err.message(), parsed.err.offset()};
  EXPECT_NE(parsed.document, nullptr);
  return {xmltree::OutputDocument(parsed.document->root()).text, ""};
}

// A written document read again must give the same text, but where the writer's rules let it
// differ (second_reading.h): a prefix written for a namespace may stand for another there.
inline void ExpectSameReadAgain(std::string_view input, const std::string& written) {
  SplitSource source(input);
  xmltree::ParseResult first = xmltree::ParseDocument(source);
  if (first.err || SecondReadingMayDiffer(first.document->root())) return;
  const RoundTrip again = ReadAndWriteOnce(written, {});
  if (again.output == written) return;
  if (NamespacesOf(written) != Namespaces(first.document->root())) return;
  ADD_FAILURE() << "read again, the written document comes back otherwise\n  written: " << written
                << "\n  again:   " << (again.error.empty() ? again.output : again.error);
}

// The outcome of reading `input` whole; every other feeding must give the same, and the
// written document read again its own text.
inline RoundTrip ReadAndWrite(std::string_view input) {
  RoundTrip whole = ReadAndWriteOnce(input, {});
  if (whole.error.empty()) ExpectSameReadAgain(input, whole.output);
  for (const Feeding& feeding : AllFeedings()) {
    RoundTrip other = ReadAndWriteOnce(input, feeding.cuts(input.size()));
    EXPECT_EQ(other.output, whole.output) << "fed " << feeding.name;
    EXPECT_EQ(other.error, whole.error) << "fed " << feeding.name;
  }
  return whole;
}

// A readable name for a parameterised case: letters and digits kept, the rest "_".
inline std::string CaseName(std::string_view name) {
  std::string out;
  for (char c : name) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    out += keep ? c : '_';
  }
  return out;
}

// A document, and the text it is written back as or the error that refuses it.
struct DocumentCase {
  const char* name;
  std::string input;
  std::string output;      // expected text; empty when `error` is expected instead
  std::string error = {};  // the whole error text
};

// Test names in listings show the case name rather than the bytes of the case.
inline void PrintTo(const DocumentCase& c, std::ostream* os) {
  *os << c.name;
}

// A comment to follow a case, long enough that the reader's fast paths, which look some way
// ahead in the block, engage up to the case's last byte.
inline const std::string& Padding() {
  static const std::string padding = "<!--" + std::string(64, 'p') + "-->";
  return padding;
}

// Reads the case's input through every feeding and checks what comes out; then the same with
// the padding after it, which comes back after the document, or changes nothing of an error
// found before the end.
inline void ExpectOutcome(const DocumentCase& c) {
  RoundTrip result = ReadAndWrite(c.input);
  EXPECT_EQ(result.error, c.error);
  EXPECT_EQ(result.output, c.output);
  if (result.error.empty() != c.error.empty()) return;
  const bool beforeTheEnd =
      !result.error.empty() && result.offset < static_cast<long long>(c.input.size());
  if (!result.error.empty() && !beforeTheEnd) return;
  SCOPED_TRACE("padded");
  const RoundTrip padded = ReadAndWrite(c.input + Padding());
  EXPECT_EQ(padded.error, c.error);
  if (c.error.empty()) {
    EXPECT_EQ(padded.output, c.output + Padding());
  }
}

// Names each case of a parameterised suite after its `name` field.
struct CaseNamer {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return CaseName(param.param.name);
  }
};

}  // namespace svgfill::testing
