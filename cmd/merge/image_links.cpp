/*
 * Reads image links as file paths, resolves those paths, and writes them back as relative links or
 * as data: URIs. ReadLink splits and decodes a link, AbsolutePath places its path under a base
 * folder, and RelativeLink then escapes the path again for the document that will hold it. Paths
 * are handled as text through Components; the disk is touched by CheckReadable and DataUri, and
 * the working folder is asked for once.
 */
#include "image_links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "common/file_error.h"

namespace svgfill::merge {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a path into its names, dropping empty parts and "." and letting ".." remove the name
// before it. A ".." with nothing before it is dropped, so "/a/./b//../c" gives "a" and "c". The
// views point into `path`, which must outlive the result.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") {
      if (part == ".." && !parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (part != "..") {
        parts.push_back(part);
      }
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// Escapes one path component. "%" has to be escaped because ReadLink decodes it, and "#" or "?"
// would otherwise start a suffix. A space, 0x20, becomes "%20"; bytes from 0x80 up pass through
// unchanged.
void AppendLinkText(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '%' || c == ' ' || c == '#' || c == '?' || byte < 0x20 || byte == 0x7F) {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
}

void AppendBase64(std::string& out, std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  auto at = [&](std::size_t k) {
    // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended where char is
    // signed and spoil the other bits of the group.
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[k]));
  };
  // Three bytes form 24 bits, cut into four groups of six: "Man" is 0x4D616E and gives "TWFu".
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // The bytes left over are padded with zero bits, and "=" stands for the missing letters: "M"
  // gives "TQ==" and "Ma" gives "TWE=". With nothing left over, neither branch runs.
  if (i + 1 == bytes.size()) {
    const unsigned v = at(i) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned v = at(i) << 16 | at(i + 1) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
}

// Opens for reading only; -1 with `number` set when it cannot.
int OpenFile(const std::string& path, int& number) {
  int fd = -1;
  // A signal can interrupt open before it finishes, so EINTR means trying again and is not an
  // error of the file.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  number = fd < 0 ? errno : 0;
  return fd;
}

}  // namespace

// Returns a result with local false for an empty link, a fragment, a link with a scheme, one
// starting with "//", or one whose path is empty, such as "?x".
LinkedFile ReadLink(std::string_view link) {
  LinkedFile file;
  if (link.empty() || link.front() == '#') return file;
  // A scheme: letters, digits, "+", "-", "." before a ":" that comes before any "/".
  const std::size_t colon = link.find(':');
  // When there is no "/", find returns npos, which is greater than any colon position, so "data:x"
  // is still tested. "img/a:b.png" has its slash first and is read as a path.
  if (colon != std::string_view::npos && colon > 0 && link.find('/') > colon) {
    bool scheme = (link[0] >= 'a' && link[0] <= 'z') || (link[0] >= 'A' && link[0] <= 'Z');
    for (std::size_t i = 1; i < colon && scheme; ++i) {
      const char c = link[i];
      scheme = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '-' || c == '.';
    }
    if (scheme) return file;
  }
  if (link.starts_with("//")) return file;  // a link to another host
  // The suffix is cut off before decoding, so an escaped "#" stays in the path: "a%23b.png#x"
  // gives the path "a#b.png" and the suffix "#x".
  const std::size_t end = link.find_first_of("?#");
  std::string_view path = link.substr(0, end);
  if (end != std::string_view::npos) file.suffix = std::string(link.substr(end));
  for (std::size_t i = 0; i < path.size(); ++i) {
    // A "%" without two hex digits after it is kept as it is, so "50%.png" names that very file.
    if (path[i] == '%' && i + 2 < path.size() && HexDigit(path[i + 1]) >= 0 &&
        HexDigit(path[i + 2]) >= 0) {
      file.path += static_cast<char>(HexDigit(path[i + 1]) * 16 + HexDigit(path[i + 2]));
      i += 2;
    } else {
      file.path += path[i];
    }
  }
  if (file.path.empty()) return {};
  file.local = true;
  file.absolute = file.path.front() == '/';
  return file;
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // For a file in the root the slash itself is kept: "/a.svg" gives "/", while "out/a.svg" gives
  // "out".
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

const std::string& WorkingFolder() {
  // Asked for once, on first use, so a later change of the working folder has no effect on paths.
  static const std::string folder = [] {
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return std::string("/");
    return std::string(buffer.data());
  }();
  return folder;
}

// With the working folder "/w", base "data" and path "../img/a.png" are joined as
// "/w/data/../img/a.png" and give "/w/img/a.png". An absolute path ignores the base.
std::string AbsolutePath(std::string_view base, std::string_view path) {
  std::string joined;
  if (!path.starts_with('/')) {
    joined = base.starts_with('/') ? std::string(base) : WorkingFolder() + "/" + std::string(base);
    joined += '/';
  }
  joined += path;
  std::string out;
  for (std::string_view part : Components(joined)) {
    if (part == "..") continue;  // above the root is the root
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

// From "/w/out/x" to "/w/img/a b.png" one name is common, so the link is "../../img/a%20b.png".
// The last name of `file` is kept out of the common part, so the link still names the file when it
// lies in `folder` itself.
std::string RelativeLink(std::string_view folder, std::string_view file) {
  const std::vector<std::string_view> from = Components(folder);
  const std::vector<std::string_view> to = Components(file);
  std::size_t common = 0;
  while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
  std::string link;
  for (std::size_t i = common; i < from.size(); ++i) link += "../";
  for (std::size_t i = common; i < to.size(); ++i) {
    if (i > common) link += '/';
    AppendLinkText(link, to[i]);
  }
  return link;
}

std::string_view MediaTypeOf(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (bytes.starts_with("\xff\xd8\xff")) return "image/jpeg";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "image/gif";
  // The size is tested first because substr throws when it starts beyond the end.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  // SVG has no fixed signature: after an optional byte order mark and white space the text must
  // begin with "<", and "<svg" must occur within the first 4096 bytes. That leaves room for an XML
  // declaration or a comment before it.
  std::string_view head = bytes.substr(0, 4096);
  if (head.starts_with("\xef\xbb\xbf")) head.remove_prefix(3);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && head[first] == '<' &&
      head.find("<svg") != std::string_view::npos) {
    return "image/svg+xml";
  }
  return {};
}

Error CheckReadable(const std::string& path, std::string_view shown) {
  int number = 0;
  const int fd = OpenFile(path, number);
  if (fd < 0) return cmd::FileError("open", shown, number);
  struct stat info {};
  // Opening a folder for reading succeeds on POSIX systems, so it has to be told apart here and
  // reported as EISDIR.
  const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  ::close(fd);
  if (folder) return cmd::FileError("read", shown, EISDIR);
  return {};
}

// `out` is replaced once the file has been read and its kind is known; on an error it keeps its
// old value. An empty file matches no kind and is refused.
Error DataUri(const std::string& path, std::string_view shown, std::string& out) {
  int number = 0;
  const int fd = OpenFile(path, number);
  if (fd < 0) return cmd::FileError("open", shown, number);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which may change it.
      const int failed = errno;
      ::close(fd);
      return cmd::FileError("read", shown, failed);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::string_view type = MediaTypeOf(bytes);
  if (type.empty()) {
    return Error(
        ErrorKind::InvalidArgument,
        std::string(shown) +
            " is no image of a kind that --embed-images knows (PNG, JPEG, GIF, WebP, SVG)");
  }
  out = "data:";
  out += type;
  out += ";base64,";
  AppendBase64(out, bytes);
  return {};
}

}  // namespace svgfill::merge
