/*
 * Walks an output path one name at a time with calls relative to a folder descriptor and reports
 * what stands at its end. The first successful opening of the pattern's folder is kept for later
 * calls; each call descends from it, holding only the folder reached so far. The result borrows
 * that descriptor from the object, so it must be used while the object lives.
 */
#include "safe_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "common/file_error.h"

namespace svgfill::merge {

namespace {

bool IsLink(int folder, const char* name) {
  struct stat st {};
  return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

Error LinkRefused(const std::string& path, std::size_t linkEnd) {
  std::string description = "is a symbolic link, which --out does not follow";
  // For "out/link/a.svg" with linkEnd 8 the message names "out/link"; when the link is the file
  // itself, the path already in the message is enough.
  if (linkEnd < path.size()) description = path.substr(0, linkEnd) + " " + description;
  return Error(ErrorKind::InvalidArgument, cmd::OperationMessage("open", path, description));
}

}  // namespace

Error FolderBeneath::open(const std::string& path, OutputPlace& place) {
  const bool working = folderEnd_ == std::string::npos;
  if (!patternFolder_.valid()) {
    // The folder as the pattern names it: the user's own, through links or not.
    std::string folder = working ? "." : folderEnd_ == 0 ? "/" : path.substr(0, folderEnd_);
    int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return cmd::FileError("open", path, errno);
    patternFolder_.reset(fd);
  }
  below_.reset();
  int folder = patternFolder_.get();
  const std::size_t first = working ? 0 : folderEnd_ + 1;
  if (first >= path.size() || path.back() == '/') return cmd::FileError("open", path, EISDIR);

  // One folder after the other, each opened in the one before, none through a link.
  std::size_t start = first;
  for (std::size_t slash = path.find('/', start); slash != std::string::npos;
       start = slash + 1, slash = path.find('/', start)) {
    if (slash == start) continue;  // "a//b" is "a/b"
    name_.assign(path, start, slash - start);
    int next = ::openat(folder, name_.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      int error = errno;
      // A plain file in a folder's place can fail with ENOTDIR too, so the name is looked at again
      // to pick the message. errno was saved first because this lookup may overwrite it.
      if ((error == ENOTDIR || error == ELOOP) && IsLink(folder, name_.c_str())) {
        return LinkRefused(path, slash);
      }
      return cmd::FileError("open", path, error);
    }
    // The former folder is released only now, since openat above still needed it to resolve the
    // name.
    below_.reset(next);
    folder = next;
  }

  // With "out/a/b.svg" and folderEnd_ 3, the loop opened "a" and left start at 6, so the name is
  // "b.svg".
  place.folder = folder;
  place.name.assign(path, start);
  place.mode = 0;
  struct stat st {};
  if (::fstatat(folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return cmd::FileError("open", path, errno);
    place.kind = OutputPlace::Kind::Missing;
  } else if (S_ISLNK(st.st_mode)) {
    return LinkRefused(path, path.size());
  } else if (S_ISDIR(st.st_mode)) {
    return cmd::FileError("open", path, EISDIR);
  } else if (S_ISREG(st.st_mode)) {
    place.kind = OutputPlace::Kind::Regular;
    place.mode = st.st_mode & 07777;
  } else {
    place.kind = OutputPlace::Kind::Special;
  }
  return {};
}

}  // namespace svgfill::merge
