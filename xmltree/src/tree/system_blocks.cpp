#include "tree/system_blocks.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "tree/asan.h"
#include "tree/huge_pages.h"

#if !defined(SVGFILL_ASAN) && defined(__unix__)
#include <sys/mman.h>
#define SVGFILL_MAPPED_BLOCKS 1
#endif

namespace svgfill::xmltree {

unsigned char* AllocateBlock(std::size_t size) {
#if defined(SVGFILL_MAPPED_BLOCKS)
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // Advised whole: advice on a part would split the mapping, which mremap could then not grow.
  AdviseHugePagesWholeMapping(p, size);
#else
  void* p = std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
#endif
  return static_cast<unsigned char*>(p);
}

void FreeBlock(unsigned char* block, std::size_t size) noexcept {
#if defined(SVGFILL_MAPPED_BLOCKS)
  ::munmap(block, size);
#else
  (void)size;
  std::free(block);
#endif
}

unsigned char* GrowBlock(unsigned char* block, std::size_t size, std::size_t newSize) {
#if defined(SVGFILL_MAPPED_BLOCKS) && defined(__linux__)
  // The grown mapping keeps the advice given to the whole of it.
  void* q = ::mremap(block, size, newSize, MREMAP_MAYMOVE);
  if (q != MAP_FAILED) return static_cast<unsigned char*>(q);
    // mremap takes only a range of one kind (EFAULT for one split by advice or protection on a
    // part), and may find no room where a new mapping still fits: a copy does the same.
#endif
#if defined(SVGFILL_MAPPED_BLOCKS)
  unsigned char* moved = AllocateBlock(newSize);
  std::memcpy(moved, block, size);
  FreeBlock(block, size);
  return moved;
#else
  (void)size;
  void* q = std::realloc(block, newSize);
  if (q == nullptr) throw std::bad_alloc();
  return static_cast<unsigned char*>(q);
#endif
}

}  // namespace svgfill::xmltree
