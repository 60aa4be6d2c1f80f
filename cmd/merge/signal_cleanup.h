// The temporary file of a write, removed when a signal ends svgfill-merge, so that an
// interrupted merge leaves no partial file behind.
#pragma once

#include <cstddef>

namespace svgfill::merge {

// Gives every signal whose default action ends the process a handler that removes the current
// temporary file, puts the default action back and raises the signal again, so that the process
// still ends by it (its exit status names the signal, a core is dumped where it would be). A
// signal the process was started ignoring stays ignored, and one another part of the program
// handles (a sanitizer's, say) keeps its handler. SIGKILL cannot be caught: it leaves the
// temporary. Installing twice changes nothing.
void InstallSignalCleanup();

// Creates the file `name` (exclusively, for writing, mode 0666 before the umask) in the folder
// that the descriptor `folder` holds and makes it the current temporary, which the handlers
// remove until ForgetTemporary(). The signals wait while this happens, so that a handler never
// misses the file nor removes one that is not ours. Returns the file's descriptor, or -1 with
// the errno in `error`. `name` is at most kMaxTemporaryName bytes; the folder stays open until
// the temporary is forgotten.
inline constexpr std::size_t kMaxTemporaryName = 63;
[[nodiscard]] int CreateTemporary(int folder, const char* name, int& error);

// There is no current temporary any more (it was renamed into place or removed).
void ForgetTemporary();

// Blocks the handled signals in the calling thread, for threads that never create a
// temporary: a signal sent to the process then reaches a thread that does, whose blocking
// while it creates one keeps the handler from missing it. (A fault's signal, raised in the
// faulting thread itself, still runs the handler there.)
void BlockCleanupSignals();

}  // namespace svgfill::merge
