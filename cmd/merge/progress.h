// The progress of a merge on a terminal: rows done and their rate, on one line of standard
// error that is rewritten as the rows go by. Nothing at all when standard error is not a
// terminal.
#pragma once

#include <cstdint>

namespace svgfill::merge {

class Progress {
 public:
  // Shows progress on `fd` when it is a terminal.
  explicit Progress(int fd);
  // Ends a line left unfinished (the merge ended by an exception), so that what follows stands
  // on a line of its own.
  ~Progress() { interrupt(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // One more row is done. The line is rewritten at most ten times a second.
  void rowDone();
  // The merge is over: the line shows the final count and stays.
  void finish();
  // Ends the line before a message, so that the message stands on a line of its own.
  void interrupt();

 private:
  void show(bool final);

  int fd_;
  bool enabled_;
  bool shown_ = false;
  std::uint64_t rows_ = 0;
  std::int64_t startNs_ = 0;
  std::int64_t lastShownNs_ = 0;
};

}  // namespace svgfill::merge
