// Rows made on several threads and taken in their order on the calling one: each worker takes
// the next row, makes its result (a filled, drawn document) and puts it in one of a fixed
// number of slots; the caller takes the results row after row, so that files and pages come
// out as from one thread, and memory holds no more than the slots whatever the number of rows.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "svgfill/error.h"
#include "svgfill/render/render.h"

namespace svgfill::merge {

// What a worker made of one row: the file's bytes, or a page to add to a book; or the error
// that stops the merge at that row.
struct RowResult {
  std::string bytes;
  std::unique_ptr<render::Document> page;
  Error err;
};

// Makes the result of item `item` with the state of worker `worker` (from 0), into `result`,
// which comes cleared but for the capacity of `bytes`.
using MakeRow = std::function<void(std::size_t worker, std::size_t item, RowResult& result)>;
// Takes the result of item `item`; false stops the run: no later item is taken.
using TakeRow = std::function<bool(std::size_t item, RowResult& result)>;

// Makes items 0 to count - 1 with `make` on `workers` threads (on the calling thread alone for
// one worker) and hands each to `take` on the calling thread, in order, with at most `window`
// results (at least one per worker) made and not yet taken. Workers block the signals that
// svgfill-merge's cleanup handles, so that those reach the calling thread only. A failed
// allocation while making an item becomes that item's OutOfMemory error; one thrown by `take`
// passes, once every worker has stopped. When a thread cannot be started, those that could do
// the work (the calling thread, when none could).
void RunInOrder(std::size_t count, std::size_t workers, std::size_t window, const MakeRow& make,
                const TakeRow& take);

}  // namespace svgfill::merge
