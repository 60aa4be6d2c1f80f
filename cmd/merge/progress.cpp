/*
 * Counts rows and redraws one terminal line from the count, timed by a monotonic clock. The
 * constructor decides once whether the descriptor is a terminal; if not, only the count changes.
 * shown_ says that a line stands without its line feed: show sets it, finish and interrupt clear
 * it, so the destructor adds a line feed only after an unfinished line.
 */
#include "progress.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "svgfill/xmltree/sinks.h"

namespace svgfill::merge {

namespace {

constexpr std::int64_t kRedrawNs = 100'000'000;

std::int64_t NowNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Progress is not worth an error: a failed write is let go.
void WriteAll(int fd, std::string_view text) {
  (void)xmltree::FdSink(fd).write(text);
}

}  // namespace

Progress::Progress(int fd) : fd_(fd), enabled_(::isatty(fd) == 1) {
  if (enabled_) startNs_ = lastShownNs_ = NowNs();
}

void Progress::rowDone() {
  ++rows_;
  if (!enabled_) return;
  std::int64_t now = NowNs();
  // The first row, and the first after an interrupt, is drawn at once; rows 40 ms and 90 ms after
  // a drawing are only counted.
  if (now - lastShownNs_ < kRedrawNs && shown_) return;
  lastShownNs_ = now;
  show(false);
}

void Progress::finish() {
  if (!enabled_) return;
  show(true);
  shown_ = false;
}

void Progress::interrupt() {
  if (!enabled_ || !shown_) return;
  WriteAll(fd_, "\n");
  shown_ = false;
}

void Progress::show(bool final) {
  double seconds = static_cast<double>(NowNs() - startNs_) / 1e9;
  double rate = seconds > 0 ? static_cast<double>(rows_) / seconds : 0;
  auto rows = static_cast<unsigned long long>(rows_);
  char line[160];
  // "\r" returns to the start of the line and "\033[K" clears what a longer line left there.
  const char* noun = rows == 1 ? "row" : "rows";
  int n = final ? std::snprintf(line, sizeof line,
                                "\rsvgfill-merge: %llu %s in %.1f s, %.0f rows/s\033[K\n", rows,
                                noun, seconds, rate)
                : std::snprintf(line, sizeof line, "\rsvgfill-merge: %llu %s, %.0f rows/s\033[K",
                                rows, noun, rate);
  // snprintf returns the length the full text needs, so 160 or more means it was cut, and a cut
  // line is not written.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof line) {
    WriteAll(fd_, std::string_view(line, static_cast<std::size_t>(n)));
  }
  shown_ = true;
}

}  // namespace svgfill::merge
