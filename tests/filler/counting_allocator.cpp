#include "counting_allocator.h"

#include <cstdlib>
#include <new>

namespace {

std::size_t gAllocations = 0;
std::size_t gBytesHeld = 0;
bool gFailing = false;
std::size_t gAllowed = 0;  // while gFailing: allocations that still succeed
bool gFailingOne = false;  // while gFailing: only one fails

// Each block carries its size in front, so that an unsized delete can subtract it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  if (gFailing) {
    if (gAllowed == 0) {
      gFailing = !gFailingOne;
      throw std::bad_alloc();
    }
    --gAllowed;
  }
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  ++gAllocations;
  gBytesHeld += size;
  return static_cast<char*>(block) + kHeader;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kHeader;
  gBytesHeld -= *static_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

namespace svgfill::testing {

std::size_t AllocationCount() {
  return gAllocations;
}

std::size_t BytesHeld() {
  return gBytesHeld;
}

void FailAllocationsAfter(std::size_t allowed) {
  gAllowed = allowed;
  gFailing = true;
  gFailingOne = false;
}

void FailOneAllocationAfter(std::size_t allowed) {
  FailAllocationsAfter(allowed);
  gFailingOne = true;
}

void AllowAllocations() {
  gFailing = false;
}

}  // namespace svgfill::testing

// Every form that the library's containers use: a sanitizer's own would not carry the size.
void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
