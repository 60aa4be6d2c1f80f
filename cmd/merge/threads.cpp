#include "threads.h"

#include <malloc.h>
#include <sched.h>
#include <unistd.h>

namespace svgfill::merge {

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

void KeepFreedMemory() {
  // Blocks up to 32 MiB come from the heap, which is trimmed only past 256 MiB free at its top.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace svgfill::merge
