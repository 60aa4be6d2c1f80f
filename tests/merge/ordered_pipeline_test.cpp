// The rows of -j: made on several threads, taken in order, never more made ahead than the
// window holds, stopped at the first row the taker refuses, a failed allocation a row's error.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ordered_pipeline.h"

namespace svgfill::testing {
namespace {

using merge::RowResult;
using merge::RunInOrder;

// Later items are made faster than earlier ones, so that they finish out of order.
void Stagger(std::size_t item) {
  std::this_thread::sleep_for(std::chrono::microseconds((item * 7919) % 13 * 50));
}

TEST(OrderedPipeline, TakesEveryItemInOrderWithinTheWindow) {
  for (std::size_t workers : {1u, 2u, 8u}) {
    for (std::size_t window : {1u, 8u, 32u}) {
      SCOPED_TRACE(std::to_string(workers) + " workers, window " + std::to_string(window));
      std::atomic<long> ahead{0};  // made and not yet taken
      std::atomic<long> mostAhead{0};
      std::vector<std::size_t> taken;
      std::vector<bool> madeBy(workers, false);
      std::atomic<std::size_t> wrongWorker{0};
      RunInOrder(
          200, workers, window,
          [&](std::size_t worker, std::size_t item, RowResult& result) {
            if (worker >= workers) ++wrongWorker;
            if (!result.bytes.empty() || result.page || result.err) ++wrongWorker;
            Stagger(item);
            result.bytes = std::to_string(item);
            const long now = ++ahead;
            long seen = mostAhead.load();
            while (now > seen && !mostAhead.compare_exchange_weak(seen, now)) {
            }
          },
          [&](std::size_t item, RowResult& result) {
            --ahead;
            EXPECT_EQ(result.bytes, std::to_string(item));
            taken.push_back(item);
            return true;
          });
      ASSERT_EQ(taken.size(), 200u);
      for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
      EXPECT_EQ(wrongWorker.load(), 0u);
      // The window holds at least one result per worker.
      EXPECT_LE(mostAhead.load(), static_cast<long>(std::max(window, workers)));
    }
  }
}

TEST(OrderedPipeline, StopsAtTheFirstItemRefused) {
  for (std::size_t workers : {1u, 8u}) {
    std::atomic<std::size_t> made{0};
    std::vector<std::size_t> taken;
    RunInOrder(
        1000, workers, workers * 4,
        [&](std::size_t, std::size_t item, RowResult& result) {
          ++made;
          if (item == 40) result.err = Error(ErrorKind::Render, "refused");
        },
        [&](std::size_t item, RowResult& result) {
          taken.push_back(item);
          return !result.err;
        });
    ASSERT_EQ(taken.size(), 41u) << workers;
    EXPECT_EQ(taken.back(), 40u);
    // Nothing is made past the window after the refusal.
    EXPECT_LE(made.load(), 41 + workers * 4) << workers;
  }
}

TEST(OrderedPipeline, AFailedAllocationIsTheItemsError) {
  for (std::size_t workers : {1u, 4u}) {
    std::vector<ErrorKind> kinds;
    RunInOrder(
        6, workers, 8,
        [](std::size_t, std::size_t item, RowResult& result) {
          if (item == 3) throw std::bad_alloc();
          result.bytes = "x";
        },
        [&](std::size_t, RowResult& result) {
          kinds.push_back(result.err.kind());
          return true;
        });
    ASSERT_EQ(kinds.size(), 6u);
    EXPECT_EQ(kinds[3], ErrorKind::OutOfMemory);
    EXPECT_EQ(kinds[2], ErrorKind::None);
  }
}

}  // namespace
}  // namespace svgfill::testing
