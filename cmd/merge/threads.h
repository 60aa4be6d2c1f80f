// How many threads a merge draws on, and the one setting of the process that drawing on
// several of them needs.
#pragma once

namespace svgfill::merge {

// The cores this process may run on: those of its affinity mask, or the online ones when the
// mask cannot be read; at least 1.
[[nodiscard]] unsigned UsableCores();

// Keeps freed memory in the process instead of handing it back to the kernel at once. cairo
// and zlib take and free blocks of hundreds of kilobytes for every page; glibc's malloc maps
// and unmaps such blocks, and every unmapping in a process whose threads run on other cores
// interrupts those cores to flush their address translations. Call before the threads start.
void KeepFreedMemory();

}  // namespace svgfill::merge
