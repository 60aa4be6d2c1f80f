/*
 * Spreads the making of items over threads while the calling thread takes the results strictly by
 * item number. A worker claims the next number under the mutex, fills that item's slot without
 * holding it, then marks the slot ready; the caller waits for that slot, takes and clears it, and
 * lets the workers move on. With one worker or one item, or when no thread started, a plain loop
 * does both jobs on the calling thread.
 */
#include "ordered_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "signal_cleanup.h"

namespace svgfill::merge {

namespace {

void Clear(RowResult& result) {
  result.bytes.clear();
  result.page.reset();
  result.err = Error();
}

// An exception that left a thread's function would end the process, so a failed allocation becomes
// the item's error here.
void MakeSafely(const MakeRow& make, std::size_t worker, std::size_t item, RowResult& result) {
  try {
    make(worker, item, result);
  } catch (const std::bad_alloc&) {
    result.err = OutOfMemoryError();
  }
}

// The slots and who may touch which: slot item % window belongs to the worker that took the
// item until it is marked ready, then to the caller until the caller has taken it.
class Pipeline {
 public:
  Pipeline(std::size_t count, std::size_t window, const MakeRow& make)
      : count_(count), window_(window), make_(make), slots_(window), ready_(window, false) {}

  // Also runs when take throws: without the stop, workers waiting for a free slot would never
  // return and join would hang.
  ~Pipeline() {
    stop();
    for (std::thread& thread : threads_) thread.join();
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  void start(std::size_t workers) {
    for (std::size_t w = 0; w < workers; ++w) {
      try {
        threads_.emplace_back([this, w] { work(w); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  [[nodiscard]] std::size_t started() const { return threads_.size(); }

  void takeAll(const TakeRow& take) {
    for (std::size_t item = 0; item < count_; ++item) {
      const std::size_t slot = item % window_;
      {
        std::unique_lock lock(mutex_);
        made_.wait(lock, [&] { return ready_[slot]; });
      }
      const bool go = take(item, slots_[slot]);
      // Cleared before taken_ grows, since from then on a worker may claim the item that reuses
      // this slot.
      Clear(slots_[slot]);
      {
        std::lock_guard lock(mutex_);
        ready_[slot] = false;
        ++taken_;
        if (!go) stopped_ = true;
      }
      freed_.notify_all();
      if (!go) return;
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    freed_.notify_all();
  }

 private:
  void work(std::size_t worker) {
    BlockCleanupSignals();
    for (;;) {
      std::size_t item = 0;
      {
        std::unique_lock lock(mutex_);
        // With window_ 4 and nothing taken, items 0 to 3 are handed out; item 4 shares slot 0 and
        // waits until taken_ is 1.
        freed_.wait(lock, [&] { return stopped_ || next_ >= count_ || next_ < taken_ + window_; });
        if (stopped_ || next_ >= count_) return;
        item = next_++;
      }
      RowResult& result = slots_[item % window_];
      MakeSafely(make_, worker, item, result);
      {
        std::lock_guard lock(mutex_);
        ready_[item % window_] = true;
      }
      made_.notify_one();
    }
  }

  const std::size_t count_;
  const std::size_t window_;
  const MakeRow& make_;
  std::vector<RowResult> slots_;
  std::vector<bool> ready_;  // guarded by mutex_
  std::size_t next_ = 0;     // the next item to make; guarded by mutex_
  std::size_t taken_ = 0;    // items taken; guarded by mutex_
  bool stopped_ = false;     // guarded by mutex_
  std::mutex mutex_;
  std::condition_variable made_;
  std::condition_variable freed_;
  std::vector<std::thread> threads_;
};

}  // namespace

void RunInOrder(std::size_t count, std::size_t workers, std::size_t window, const MakeRow& make,
                const TakeRow& take) {
  if (workers > 1 && count > 1) {
    // At least one slot per worker, which also keeps window_ from being zero in item % window_.
    Pipeline pipeline(count, std::max(window, workers), make);
    pipeline.start(std::min(workers, count));
    if (pipeline.started() > 0) {
      pipeline.takeAll(take);
      return;
    }
  }
  RowResult result;
  for (std::size_t item = 0; item < count; ++item) {
    MakeSafely(make, 0, item, result);
    const bool go = take(item, result);
    Clear(result);
    if (!go) return;
  }
}

}  // namespace svgfill::merge
