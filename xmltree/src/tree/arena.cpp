#include "tree/arena.h"

#include <cstdint>
#include <cstdlib>

#include "tree/huge_pages.h"

namespace svgfill::xmltree {

namespace {
constexpr std::size_t kMaxBlockSize = 1024 * 1024;
}

Arena::~Arena() {
  for (void* block : blocks_) std::free(block);
}

void* Arena::allocateSlow(std::size_t size, std::size_t align) {
  if (size > static_cast<std::size_t>(-1) - align) throw std::bad_alloc();
  // The list has room for the block before the block is taken: a list that failed to grow
  // would otherwise lose it.
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 1);
  // Large requests get a block of their own, so that the current block keeps its free space.
  if (size + align > nextBlockSize_ / 4) {
    void* block = std::malloc(size + align);
    if (block == nullptr) throw std::bad_alloc();
    AdviseHugePages(block, size + align);
    blocks_.push_back(block);
    auto p = reinterpret_cast<std::uintptr_t>(block);
    p = (p + (align - 1)) & ~static_cast<std::uintptr_t>(align - 1);
    return reinterpret_cast<void*>(p);
  }
  void* block = std::malloc(nextBlockSize_);
  if (block == nullptr) throw std::bad_alloc();
  AdviseHugePages(block, nextBlockSize_);
  blocks_.push_back(block);
  cursor_ = static_cast<char*>(block);
  limit_ = cursor_ + nextBlockSize_;
  if (nextBlockSize_ < kMaxBlockSize) nextBlockSize_ *= 2;
  return allocate(size, align);
}

}  // namespace svgfill::xmltree
