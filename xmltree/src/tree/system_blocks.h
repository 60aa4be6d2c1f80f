// The text store's blocks, taken from the system directly, so that releasing one returns its
// memory at once and a block that holds one growing text grows in place (mremap) where it can.
// The sanitizer build takes them from the heap instead, where it watches every access.
#pragma once

#include <cstddef>

namespace svgfill::xmltree {

// A block of `size` bytes (a whole number of pages); throws std::bad_alloc.
[[nodiscard]] unsigned char* AllocateBlock(std::size_t size);
// Gives back a block that AllocateBlock or GrowBlock made, of the size it was made with.
void FreeBlock(unsigned char* block, std::size_t size) noexcept;
// The block made `newSize` bytes long, its first `size` bytes kept; it may move. On failure
// (std::bad_alloc) the block is as it was.
[[nodiscard]] unsigned char* GrowBlock(unsigned char* block, std::size_t size, std::size_t newSize);

}  // namespace svgfill::xmltree
