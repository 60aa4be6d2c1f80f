/*
 * Keeps the region being written in one piece as it outgrows its block, and turns finished texts
 * into their stored form. A writer opens a region at cursor_, reserves room while filling it,
 * finishes the length field and closes; only when the current block is too short do those steps
 * reach moveRegion. Since region_, cursor_ and limit_ all point into the newest block, a change of
 * block sets the three together.
 */
#include "tree/text_store.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "tree/system_blocks.h"

#if defined(SVGFILL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace svgfill::xmltree {

namespace {

constexpr std::size_t kPage = 4096;

// Rounds up to whole units: 5000 bytes in units of 4096 give 9095 / 4096 = 2 units, so 8192.
std::size_t RoundUp(std::size_t size, std::size_t unit) {
  return (size + unit - 1) / unit * unit;
}

}  // namespace

#if defined(SVGFILL_ASAN)
void TextStore::PoisonRange(const void* from, const void* to) {
  if (from < to)
    ASAN_POISON_MEMORY_REGION(from, static_cast<std::size_t>(static_cast<const char*>(to) -
                                                             static_cast<const char*>(from)));
}

void TextStore::UnpoisonRange(const void* from, const void* to) {
  if (from < to)
    ASAN_UNPOISON_MEMORY_REGION(from, static_cast<std::size_t>(static_cast<const char*>(to) -
                                                               static_cast<const char*>(from)));
}
#endif

TextStore::~TextStore() {
  for (const Block& b : blocks_) {
    if (b.start != nullptr) FreeBlock(b.start, b.size);
  }
}

void TextStore::moveRegion(std::size_t used, std::size_t room) {
  // Keeps the sum within a quarter of the size range, so that the doubling and rounding below
  // cannot wrap.
  if (room > static_cast<std::size_t>(-1) / 4 - used) throw std::bad_alloc();
  const std::size_t needed = used + room;
  // A region alone in its block grows with the block.
  if (!blocks_.empty() && region_ == blocks_.back().start && used != 0) {
    Block& b = blocks_.back();
    const std::size_t size = RoundUp(std::max(2 * (b.size - kSlack), needed) + kSlack, kPage);
    b.start = GrowBlock(b.start, b.size, size);
    b.size = size;
    region_ = cursor_ = b.start;
    limit_ = b.start + size - kSlack;
    Poison(region_ + needed + kSlack, limit_ + kSlack);
    Unpoison(region_ + used, region_ + needed + kSlack);
    return;
  }
  // Otherwise the region moves on to a new block, the next regular one or one at least twice as
  // large as the region, and what was written of it goes along.
  std::size_t size = nextBlockSize_;
  if (needed + kSlack > size) {
    size = RoundUp(2 * needed + kSlack, kPage);
  } else if (nextBlockSize_ < kMaxBlockSize) {
    nextBlockSize_ *= 2;
  }
  // Makes the vector's room first: if push_back threw after AllocateBlock, nothing would own the
  // new block.
  blocks_.reserve(blocks_.size() + 1);
  unsigned char* start = AllocateBlock(size);
  blocks_.push_back({start, size});
  Poison(start, start + size);
  Unpoison(start, start + needed + kSlack);
  if (used != 0) std::memcpy(start, region_, used);
  // cursor_ still marks the end of the closed texts in the old block, whose slack stays readable.
  if (cursor_ != nullptr) Poison(cursor_ + kSlack, limit_ + kSlack);
  region_ = cursor_ = start;
  limit_ = start + size - kSlack;
}

std::size_t TextStore::finishLongText(std::size_t lengthAt, std::size_t end) {
  const std::size_t length = end - lengthAt - 4;
  reserve(end, 8);
  // The bytes shift by 8 within one region, so source and target overlap and memcpy would not do.
  std::memmove(region_ + lengthAt + 12, region_ + lengthAt + 4, length);
  WriteU32(region_ + lengthAt, kLongText);
  const std::uint64_t size = length;
  std::memcpy(region_ + lengthAt + 4, &size, 8);
  return end + 8;
}

const unsigned char* TextStore::store(std::string_view text) {
  // Twelve bytes are the long form's header, so finishLongText finds its 8 extra bytes already
  // reserved.
  open(text.size() + 12);
  if (!text.empty()) std::memcpy(region_ + 4, text.data(), text.size());
  const std::size_t end = finishText(0, 4 + text.size());
  const unsigned char* stored = region_;
  close(end);
  return stored;
}

void TextStore::release(std::size_t block) noexcept {
  Block& b = blocks_[block];
  if (b.start == nullptr) return;
  if (b.start <= cursor_ && cursor_ <= b.start + b.size) return;  // still being written
  FreeBlock(b.start, b.size);
  b.start = nullptr;
}

}  // namespace svgfill::xmltree
