#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "common/file_error.h"
#include "descriptor.h"
#include "signal_cleanup.h"

namespace svgfill::merge {

namespace {

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int CloseDescriptor(int fd) {
  // close() is not repeated after EINTR: on Linux the descriptor is gone either way.
  int r = ::close(fd);
  return r == 0 || errno == EINTR ? 0 : errno;
}

// The temporary file being written, removed unless it was renamed into place: on an error, and
// when an exception (a failed allocation) passes.
class Temporary {
 public:
  explicit Temporary(int folder) : folder_(folder) {}
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (made_ && !renamed_) ::unlinkat(folder_, name_, 0);
    if (made_) ForgetTemporary();
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  // Creates `name`; the errno when it could not be.
  [[nodiscard]] int create(const std::string& name) {
    int error = 0;
    fd_ = CreateTemporary(folder_, name.c_str(), error);
    if (fd_ < 0) return error;
    made_ = true;
    name_ = name.c_str();
    return 0;
  }
  [[nodiscard]] int fd() const { return fd_; }
  // Closes the file; the errno of a failed close, or 0.
  [[nodiscard]] int close() { return CloseDescriptor(std::exchange(fd_, -1)); }
  // Renames the file to `name` in its folder; the errno of a failed rename, or 0.
  [[nodiscard]] int renameTo(const std::string& name) {
    if (::renameat(folder_, name_, folder_, name.c_str()) != 0) return errno;
    renamed_ = true;
    return 0;
  }

 private:
  int folder_;
  int fd_ = -1;
  const char* name_ = nullptr;  // the caller's string, which outlives this
  bool made_ = false;
  bool renamed_ = false;
};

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
    return cmd::WriteError(name, sink_.errorNumber());
  }
  return {};
}

Error OutputFiles::write(const std::string& path, const DocumentWriter& document) {
  struct stat st {};
  std::string target = path;
  unsigned mode = 0;
  const unsigned* keptMode = nullptr;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return cmd::FileError("open", path, EISDIR);
    if (!S_ISREG(st.st_mode)) {
      int fd = -1;
      do {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      } while (fd < 0 && errno == EINTR);
      if (fd < 0) return cmd::FileError("open", path, errno);
      return writeDirectly(fd, path, document);
    }
    mode = st.st_mode & 07777;
    keptMode = &mode;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // The link stays: its target is what gets replaced.
      std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), std::free);
      if (resolved == nullptr) return cmd::FileError("open", path, errno);
      target = resolved.get();
    }
  } else if (errno != ENOENT) {
    return cmd::FileError("open", path, errno);
  }
  Descriptor folder(::open(FolderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return cmd::FileError("open", path, errno);
  return writeAndRename(folder.get(), NameOf(target), path, keptMode, document);
}

Error OutputFiles::write(const OutputPlace& place, const std::string& path,
                         const DocumentWriter& document) {
  switch (place.kind) {
    case OutputPlace::Kind::Missing:
      return writeAndRename(place.folder, place.name, path, nullptr, document);
    case OutputPlace::Kind::Regular:
      return writeAndRename(place.folder, place.name, path, &place.mode, document);
    case OutputPlace::Kind::Special:
      break;
  }
  int fd = -1;
  do {
    fd = ::openat(place.folder, place.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return cmd::FileError("open", path, errno);
  return writeDirectly(fd, path, document);
}

Error OutputFiles::writeDirectly(int fd, const std::string& path, const DocumentWriter& document) {
  Descriptor file(fd);
  Error err = writeTo(fd, path, document);
  int closeError = CloseDescriptor(file.release());
  if (!err && closeError != 0) err = cmd::FileError("close", path, closeError);
  return err;
}

Error OutputFiles::writeAndRename(int folder, const std::string& name, const std::string& path,
                                  const unsigned* mode, const DocumentWriter& document) {
  // A hidden name in the file's folder, so that the rename stays in one file system.
  Temporary temp(folder);
  for (;;) {
    tempName_ = ".svgfill-merge." + pid_ + "." + std::to_string(++tempCount_) + ".tmp";
    int error = temp.create(tempName_);
    if (error == 0) break;
    if (error == EEXIST || error == EINTR) continue;
    return cmd::FileError("open", path, error);
  }
  if (mode != nullptr && ::fchmod(temp.fd(), static_cast<mode_t>(*mode)) != 0) {
    return cmd::FileError("chmod", path, errno);
  }
  if (Error err = writeTo(temp.fd(), path, document)) return err;
  if (int error = temp.close()) return cmd::FileError("close", path, error);
  if (int error = temp.renameTo(name)) return cmd::FileError("rename", path, error);
  return {};
}

}  // namespace svgfill::merge
