#include "signal_cleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace svgfill::merge {

namespace {

// What the handlers remove: the name gName in the folder gFolder, while gReady is set. Both
// change only while the handled signals are blocked.
int gFolder = -1;
char gName[kMaxTemporaryName + 1];
volatile std::sig_atomic_t gReady = 0;

sigset_t gHandled;  // the signals given the handler
bool gInstalled = false;

// False for the signals whose default action leaves the process running (it ignores, stops or
// continues it) and for the two that cannot be caught; true for every other, the real-time
// signals included.
bool EndsTheProcess(int signal) {
  switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      return true;
  }
}

extern "C" void RemoveTemporaryAndEnd(int signal) {
  // Only calls that are safe in a handler: unlinkat, sigaction, raise, sigprocmask.
  if (gReady != 0) ::unlinkat(gFolder, gName, 0);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // The signal is blocked while its handler runs: raised, it waits, and ends the process as soon
  // as it is let through, before any other that may be waiting too.
  ::raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace

void InstallSignalCleanup() {
  if (gInstalled) return;
  gInstalled = true;
  sigemptyset(&gHandled);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!EndsTheProcess(signal)) continue;
    struct sigaction current {};
    // A number the C library keeps for itself, or none at all, is refused here.
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    sigaddset(&gHandled, signal);
  }
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&gHandled, signal) != 1) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndEnd;
    // Every handled signal waits while one is handled: the first one ends the process.
    action.sa_mask = gHandled;
    if (::sigaction(signal, &action, nullptr) != 0) sigdelset(&gHandled, signal);
  }
}

int CreateTemporary(int folder, const char* name, int& error) {
  if (std::strlen(name) > kMaxTemporaryName) {
    error = ENAMETOOLONG;
    return -1;
  }
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &gHandled, &previous);
  int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  error = errno;
  if (fd >= 0) {
    gFolder = folder;
    std::strcpy(gName, name);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gReady = 1;
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return fd;
}

void BlockCleanupSignals() {
  ::pthread_sigmask(SIG_BLOCK, &gHandled, nullptr);
}

void ForgetTemporary() {
  gReady = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace svgfill::merge
