// Drawing on several threads at once, each with its own documents and sinks, gives the bytes
// that drawing on one gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "render_support.h"

namespace svgfill::testing {
namespace {

std::string Badge(int n) {
  return std::string(kSvgOpen) +
         R"( width="85.6mm" height="54mm" viewBox="0 0 85.6 54">)"
         R"(<rect x="2" y="2" width="81.6" height="10" fill="#036"/>)"
         R"(<image x="60" y="20" width="20" height="20" xlink:href="photo.png"/>)"
         R"(<text x="4" y="30" font-family="DejaVu Sans" font-size="6">Person )" +
         std::to_string(n) +
         R"(</text><text x="4" y="40" font-family="DejaVu Serif" )"
         R"(font-size="4" font-style="italic">Row )" +
         std::to_string(n * 7) + "</text></svg>";
}

// Every output of document `n`: its PDF, its PNG at two resolutions, and a book of it twice.
std::vector<std::string> Outputs(int n) {
  std::vector<std::string> outputs;
  const auto document = MustLoad(Badge(n));
  if (!document) return outputs;
  outputs.push_back(Pdf(*document));
  outputs.push_back(Png(*document));
  outputs.push_back(Png(*document, {300, "white"}));
  std::string book;
  xmltree::StringSink sink(book);
  render::PdfBook pages(sink);
  EXPECT_FALSE(pages.add(*document));
  EXPECT_FALSE(pages.add(*document));
  EXPECT_FALSE(pages.finish());
  outputs.push_back(book);
  return outputs;
}

TEST(Threads, SameBytesAsOnOneThread) {
  constexpr int kDocuments = 6;
  constexpr int kThreads = 4;
  std::vector<std::vector<std::string>> alone;
  for (int n = 0; n < kDocuments; ++n) alone.push_back(Outputs(n));

  std::vector<std::vector<std::vector<std::string>>> found(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &found] {
      // Each thread in another order, so that different documents are drawn at the same time.
      for (int i = 0; i < kDocuments * 2; ++i) {
        found[static_cast<std::size_t>(t)].push_back(Outputs((i + t) % kDocuments));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kDocuments * 2; ++i) {
      const auto& outputs = found[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
      EXPECT_TRUE(outputs == alone[static_cast<std::size_t>((i + t) % kDocuments)])
          << "thread " << t << ", document " << (i + t) % kDocuments;
    }
  }
}

// Documents loaded on worker threads and drawn on another, in order, into one book: the way a
// merge builds one PDF on several threads. The book's bytes are those of a book drawn on one.
TEST(Threads, LoadedOnOneThreadDrawnOnAnother) {
  constexpr int kPages = 8;
  const auto book = [](std::vector<std::unique_ptr<render::Document>>& documents) {
    std::string bytes;
    xmltree::StringSink sink(bytes);
    render::PdfBook pages(sink);
    for (const auto& document : documents) EXPECT_FALSE(pages.add(*document));
    EXPECT_FALSE(pages.finish());
    return bytes;
  };
  std::vector<std::unique_ptr<render::Document>> alone;
  for (int n = 0; n < kPages; ++n) alone.push_back(MustLoad(Badge(n)));
  const std::string expected = book(alone);

  std::vector<std::unique_ptr<render::Document>> loaded(kPages);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([t, &loaded] {
      for (int n = t; n < kPages; n += 4) loaded[static_cast<std::size_t>(n)] = MustLoad(Badge(n));
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::string drawn;
  std::thread([&] { drawn = book(loaded); }).join();
  EXPECT_TRUE(drawn == expected);
}

}  // namespace
}  // namespace svgfill::testing
