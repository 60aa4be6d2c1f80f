// Draws ROWS badges from a template, as svgfill-merge will: the template read once per thread
// with svgfill's filler, each row's document filled in memory, loaded by the render library and
// written as a file. Prints the pages per second of the whole run.
//
//   render_bench pdf|png|book THREADS ROWS TEMPLATE OUTDIR
//
// pdf and png write OUTDIR/badge-N.pdf or .png, rows shared out among the threads; book writes
// OUTDIR/badges.pdf, the documents loaded on the threads in batches and added in row order.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "svgfill/filler/template.h"
#include "svgfill/render/render.h"
#include "svgfill/xmltree/sinks.h"
#include "svgfill/xmltree/sources.h"

namespace {

using svgfill::filler::Action;
using svgfill::filler::ActionKind;

// Exits the whole process with status 2, even when called from a worker thread, so the first
// failure ends the run and the other workers are not joined.
[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "render_bench: %s\n", message.c_str());
  std::exit(2);
}

// One thread's template, filled with row after row.
class Filler {
 public:
  explicit Filler(const std::string& text) {
    svgfill::xmltree::MemorySource source(text);
    // The order here fixes the indexes that fill() passes to set(): 0 is "name" and 1 is "number".
    const std::vector<Action> actions{{ActionKind::Text, "name", {}, ""},
                                      {ActionKind::Text, "number", {}, ""}};
    svgfill::filler::TemplateResult read = svgfill::filler::Template::Read(source, actions);
    if (read.err) Die(read.err.message());
    template_ = std::move(read.filled);
  }
  // The returned reference is to svg_, which the next call overwrites, so a caller must be done
  // with one row's text before filling another. For the same reason one Filler must not be shared
  // between threads running at once.
  const std::string& fill(long row) {
    (void)template_->set(0, "Person " + std::to_string(row));
    (void)template_->set(1, "No. " + std::to_string(row));
    svg_.clear();
    svgfill::xmltree::StringSink sink(svg_);
    (void)template_->write(sink);
    return svg_;
  }

 private:
  std::unique_ptr<svgfill::filler::Template> template_;
  std::string svg_;
};

std::unique_ptr<svgfill::render::Document> Load(const std::string& svg, const std::string& base) {
  svgfill::render::LoadResult loaded = svgfill::render::Document::Load(svg, base);
  if (loaded.err) Die(loaded.err.message());
  // The move must be spelled out: a member of a local is not moved implicitly on return, and a
  // unique_ptr cannot be copied.
  return std::move(loaded.document);
}

void WriteFile(const std::string& path, const svgfill::render::Document& document, bool pdf) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Die("open " + path);
  svgfill::xmltree::FdSink sink(fd);
  const svgfill::Error err = pdf ? svgfill::render::WritePdf(document, sink)
                                 : svgfill::render::WritePng(document, {}, sink);
  ::close(fd);
  if (err) Die(path + ": " + err.message());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) Die("usage: render_bench pdf|png|book THREADS ROWS TEMPLATE OUTDIR");
  const std::string mode = argv[1];
  // strtol gives 0 for text without a leading number, so the tests for less than 1 below refuse
  // that too.
  const long threads = std::strtol(argv[2], nullptr, 10);
  const long rows = std::strtol(argv[3], nullptr, 10);
  const std::string templatePath = argv[4];
  const std::string out = argv[5];
  if ((mode != "pdf" && mode != "png" && mode != "book") || threads < 1 || rows < 1) {
    Die("usage: render_bench pdf|png|book THREADS ROWS TEMPLATE OUTDIR");
  }
  std::stringstream text;
  text << std::ifstream(templatePath, std::ios::binary).rdbuf();
  const std::string templateText = text.str();
  const std::size_t slash = templatePath.rfind('/');
  const std::string base = slash == std::string::npos ? "." : templatePath.substr(0, slash);

  // The template's text is already in memory here, but parsing it into fillers, starting threads
  // and writing output all count towards the time.
  const auto start = std::chrono::steady_clock::now();
  if (mode == "book") {
    const int fd = ::open((out + "/badges.pdf").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Die("open " + out + "/badges.pdf");
    svgfill::xmltree::FdSink sink(fd);
    svgfill::render::PdfBook book(sink);
    // Built once and kept across batches: worker t uses only fillers[t], so the template is parsed
    // once per thread and no lock is needed.
    std::vector<Filler> fillers;
    for (long t = 0; t < threads; ++t) fillers.emplace_back(templateText);
    // Bounds how many loaded documents are held at once. With 150 rows the batches hold 64, 64 and
    // 22.
    constexpr long kBatch = 64;
    std::vector<std::unique_ptr<svgfill::render::Document>> batch(kBatch);
    for (long first = 0; first < rows; first += kBatch) {
      const long count = std::min(kBatch, rows - first);
      std::vector<std::thread> workers;
      for (long t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the worker runs; the
        // rest is captured by reference and outlives the join.
        workers.emplace_back([&, t] {
          // Workers stride through the slots, so no two write the same one. With 3 threads, worker
          // 1 takes slots 1, 4, 7 and so on; in the second batch (first = 64) slot 1 is row 66.
          for (long i = t; i < count; i += threads) {
            batch[static_cast<std::size_t>(i)] =
                Load(fillers[static_cast<std::size_t>(t)].fill(first + i + 1), base);
          }
        });
      }
      // All slots must be filled before the loop below reads them, in row order, on this thread
      // alone.
      for (std::thread& worker : workers) worker.join();
      for (long i = 0; i < count; ++i) {
        if (svgfill::Error err = book.add(*batch[static_cast<std::size_t>(i)])) Die(err.message());
        batch[static_cast<std::size_t>(i)].reset();
      }
    }
    if (svgfill::Error err = book.finish()) Die(err.message());
    ::close(fd);
  } else {
    std::vector<std::thread> workers;
    for (long t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        Filler filler(templateText);
        // Rows count from 1 and are split by stride: with 4 threads, t = 1 writes badges 2, 6, 10
        // and so on, so no file has two writers.
        for (long row = t + 1; row <= rows; row += threads) {
          const auto document = Load(filler.fill(row), base);
          WriteFile(out + "/badge-" + std::to_string(row) + "." + mode, *document, mode == "pdf");
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s threads=%ld pages=%ld seconds=%.3f pages_per_second=%.1f\n", mode.c_str(),
              threads, rows, seconds, static_cast<double>(rows) / seconds);
  return 0;
}
