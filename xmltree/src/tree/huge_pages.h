// Asking the system to back large buffers with huge pages, which cuts the cost of first touching
// the memory of a big tree or text by far. Only a hint: where it is not available, nothing changes.
//
// Advice on a part of a mapping splits it into mappings of different kinds, and a mapping that
// is later grown in place with mremap must be one of a kind: mremap refuses a range across such
// a split (EFAULT). So a mapping of our own is advised whole, and the advice on part of a range
// is kept for memory that only the heap allocator maps and frees (free and munmap take any range).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace svgfill::xmltree {

// The whole 2 MiB pages inside memory from the heap allocator (`start` need not be aligned).
inline void AdviseHugePages(void* start, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  auto begin = reinterpret_cast<std::uintptr_t>(start);
  std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
#endif
}

// A whole mapping made by mmap (`start` as mmap returned it, `size` as mapped), which stays one
// mapping, so that mremap can still grow it. The system puts huge pages where they fit in it.
inline void AdviseHugePagesWholeMapping(void* start, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  ::madvise(start, size, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
#endif
}

}  // namespace svgfill::xmltree
