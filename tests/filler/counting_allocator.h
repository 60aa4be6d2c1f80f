// The filler tests' operator new: it counts the blocks allocated and the bytes still held, and
// can be made to fail, so that a test sees what a call does when memory runs out.
#pragma once

#include <cstddef>

namespace svgfill::testing {

// Blocks allocated since the program began, and bytes allocated and not yet released.
[[nodiscard]] std::size_t AllocationCount();
[[nodiscard]] std::size_t BytesHeld();

// Lets `allowed` more allocations succeed and fails every one after them (throwing
// std::bad_alloc, or returning null for the nothrow forms), until AllowAllocations().
void FailAllocationsAfter(std::size_t allowed);
// The same, failing only the one allocation after them, so that what the call does next (make
// an error's message, say) runs as it would.
void FailOneAllocationAfter(std::size_t allowed);
void AllowAllocations();

}  // namespace svgfill::testing
