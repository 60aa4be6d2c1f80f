#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "system_error.h"

namespace svgfill::merge {

namespace {

// The temporary file being written, removed by the handler of a signal that ends the process,
// so that an interrupted merge leaves no partial file behind. The handler looks at the path
// only while gTempReady is set, which is cleared while the path changes.
char gTempPath[PATH_MAX + 1];
volatile std::sig_atomic_t gTempReady = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTempAndDie(int signal) {
  if (gTempReady != 0) ::unlink(gTempPath);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void InstallSignalCleanup() {
  for (int signal : kEndingSignals) {
    struct sigaction action {};
    action.sa_handler = RemoveTempAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

void Announce(const std::string& path) {
  gTempReady = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // A path too long for the buffer fails to open anyway.
  if (path.size() > PATH_MAX) return;
  std::memcpy(gTempPath, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gTempReady = 1;
}

void Forget() {
  gTempReady = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int CloseDescriptor(int fd) {
  // close() is not repeated after EINTR: on Linux the descriptor is gone either way.
  int r = ::close(fd);
  return r == 0 || errno == EINTR ? 0 : errno;
}

}  // namespace

OutputFiles::OutputFiles() : pid_(std::to_string(::getpid())) {
  InstallSignalCleanup();
}

OutputFiles::~OutputFiles() = default;

Error OutputFiles::writeTo(int fd, const std::string& name, const DocumentWriter& document) {
  sink_.reset(fd);
  if (!document(sink_) || !sink_.flush()) {
    // A document that failed with a sink that did not is one the template could not form.
    if (sink_.errorNumber() == 0) return OutOfMemoryError();
    return SystemError("write", name, sink_.errorNumber());
  }
  return {};
}

Error OutputFiles::write(const std::string& path, const DocumentWriter& document) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return SystemError("open", path, EISDIR);
    if (!S_ISREG(st.st_mode)) return writeDirectly(path, document);
    int mode = static_cast<int>(st.st_mode & 07777);
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // The link stays: its target is what gets replaced.
      std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), std::free);
      if (resolved == nullptr) return SystemError("open", path, errno);
      return writeAndRename(path, resolved.get(), &mode, document);
    }
    return writeAndRename(path, path, &mode, document);
  }
  if (errno != ENOENT) return SystemError("open", path, errno);
  return writeAndRename(path, path, nullptr, document);
}

Error OutputFiles::writeDirectly(const std::string& path, const DocumentWriter& document) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemError("open", path, errno);
  Error err = writeTo(fd, path, document);
  int closeError = CloseDescriptor(fd);
  if (!err && closeError != 0) err = SystemError("close", path, closeError);
  return err;
}

Error OutputFiles::writeAndRename(const std::string& path, const std::string& target,
                                  const int* mode, const DocumentWriter& document) {
  // A hidden name in the target's folder, so that the rename stays in one file system.
  const std::string folder = FolderOf(target);
  const std::string prefix = folder + "/.svgfill-merge." + pid_ + ".";
  int fd = -1;
  for (;;) {
    tempPath_ = prefix + std::to_string(++tempCount_) + ".tmp";
    // The signals that end a merge wait while the file is made, and it is handed to their
    // handler only once it is ours: the handler never misses it, nor removes another's.
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (int signal : kEndingSignals) sigaddset(&ending, signal);
    ::sigprocmask(SIG_BLOCK, &ending, &previous);
    fd = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int openError = errno;
    if (fd >= 0) Announce(tempPath_);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd >= 0) break;
    if (openError == EEXIST || openError == EINTR) continue;
    return SystemError("open", path, openError);
  }

  Error err;
  if (mode != nullptr && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0) {
    err = SystemError("chmod", path, errno);
  }
  if (!err) err = writeTo(fd, path, document);
  int closeError = CloseDescriptor(fd);
  if (!err && closeError != 0) err = SystemError("close", path, closeError);
  if (!err && ::rename(tempPath_.c_str(), target.c_str()) != 0) {
    err = SystemError("rename", path, errno);
  }
  if (err) ::unlink(tempPath_.c_str());
  Forget();
  return err;
}

}  // namespace svgfill::merge
