// Calls from several threads at once, each on its own stream and tree, give what the same calls
// give one after another: the libraries keep no mutable state of their own between calls.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "svgfill/filler/fill.h"
#include "svgfill/version.h"
#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/sources.h"

namespace svgfill::testing {
namespace {

// Documents that go through the UTF-8 reader, two decoders, the label table and the errors.
const std::vector<std::string>& Documents() {
  static const std::vector<std::string> documents = {
      "<svg xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">"
      "<g inkscape:label=\"foo\">caf\xc3\xa9</g><g inkscape:label=\"x\"/></svg>",
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?><svg xmlns:inkscape=\"i\">"
      "<t inkscape:label=\"foo\">\x93q\x94</t></svg>",
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a xmlns:inkscape=\"i\">"
      "<b inkscape:label=\"foo\">\x93\xfa\x96\x7b</b></a>",
      "<?xml version=\"1.0\" encoding=\"no-such-label\"?><a/>",
      "<svg>\n<g>\n",
  };
  return documents;
}

// Each call makes its own source, so the threads share only the constant input string. An error
// comes back as text, which lets failing documents be compared like the others.
std::string FillOnce(const std::string& document) {
  xmltree::MemorySource source(document);
  filler::FillResult result = filler::Fill(source, {{"foo", "bar"}});
  return result.err ? "error: " + result.err.message() : result.filledSvg;
}

std::string ParseAndWriteOnce(const std::string& document) {
  xmltree::MemorySource source(document);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  if (parsed.err) return "error: " + parsed.err.message();
  return xmltree::OutputDocument(parsed.document->root()).text;
}

TEST(ThreadsTest, ConcurrentCallsGiveTheSequentialResults) {
  std::vector<std::string> filled;
  std::vector<std::string> written;
  for (const std::string& document : Documents()) {
    // The expected results are made before a thread starts and are only read afterwards.
    filled.push_back(FillOnce(document));
    written.push_back(ParseAndWriteOnce(document));
  }

  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  // One counter per thread, so no two threads write the same element and no lock is needed.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is copied because the loop changes it while the thread runs; the rest is taken by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Starting at `t` puts different documents side by side: with five documents, in round 0
        // thread 3 takes document 3 and thread 7 document 2. In 200 rounds each thread takes each
        // document 40 times.
        std::size_t i = static_cast<std::size_t>(round + t) % Documents().size();
        if (FillOnce(Documents()[i]) != filled[i]) ++mismatches[static_cast<std::size_t>(t)];
        if (ParseAndWriteOnce(Documents()[i]) != written[i]) {
          ++mismatches[static_cast<std::size_t>(t)];
        }
        if (Version() != SVGFILL_VERSION_STRING) ++mismatches[static_cast<std::size_t>(t)];
      }
    });
  }
  // Joined before the counters are read, which makes the threads' writes visible here, and before
  // `threads` is destroyed, since destroying a std::thread not yet joined ends the program.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << t;
}

}  // namespace
}  // namespace svgfill::testing
