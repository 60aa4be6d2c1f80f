#include "text_store.h"

#include <cstring>
#include <new>

#include "huge_pages.h"

#if defined(__unix__)
#include <sys/mman.h>
#else
#include <cstdlib>
#endif

namespace svgfill::xmltree {

namespace {

// Blocks grow from 64 KB, so that a small document touches little memory, to 2 MB, the size the
// system can back with one huge page.
constexpr std::size_t kMaxBlockSize = 2 * 1024 * 1024;

// Blocks are mapped from the system directly, so that releasing one returns its memory at once.
void* MapBlock(std::size_t size) {
#if defined(__unix__)
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
#else
  return std::malloc(size);
#endif
}

void UnmapBlock(void* p, std::size_t size) {
#if defined(__unix__)
  ::munmap(p, size);
#else
  (void)size;
  std::free(p);
#endif
}

}  // namespace

TextStore::~TextStore() {
  for (const Block& b : blocks_) {
    if (b.start != nullptr) UnmapBlock(b.start, b.size);
  }
}

char* TextStore::newBlock(std::size_t size) {
  void* p = MapBlock(size);
  if (p == nullptr) throw std::bad_alloc();
  AdviseHugePages(p, size);
  blocks_.push_back({static_cast<char*>(p), size});
  return static_cast<char*>(p);
}

std::string_view TextStore::copy(std::string_view text) {
  if (text.empty()) return {};
  std::size_t size = text.size();
  if (static_cast<std::size_t>(limit_ - cursor_) < size) {
    // A text that would take more than a quarter of a new block gets a block of its own, so
    // that every text fits the block it is copied to and a block is not left mostly empty.
    if (size > nextBlockSize_ / 4) {
      char* own = newBlock(size);
      std::memcpy(own, text.data(), size);
      // The current block is left behind, so that the texts that follow go to a block after
      // this one and the blocks stay in reading order.
      cursor_ = limit_ = nullptr;
      return {own, size};
    }
    cursor_ = newBlock(nextBlockSize_);
    limit_ = cursor_ + nextBlockSize_;
    if (nextBlockSize_ < kMaxBlockSize) nextBlockSize_ *= 2;
  }
  char* at = cursor_;
  std::memcpy(at, text.data(), size);
  cursor_ += size;
  return {at, size};
}

void TextStore::release(std::size_t block) noexcept {
  Block& b = blocks_[block];
  if (b.start == nullptr) return;
  UnmapBlock(b.start, b.size);
  b.start = nullptr;
}

}  // namespace svgfill::xmltree
