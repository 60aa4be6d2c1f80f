#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

bool gAllocationsFail = false;

}  // namespace

namespace svgfill::testing {

void SetAllocationsFail(bool fail) noexcept {
  gAllocationsFail = fail;
}

}  // namespace svgfill::testing

// The forms the other forms of the C++ runtime call.
void* operator new(std::size_t size) {
  if (gAllocationsFail) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
