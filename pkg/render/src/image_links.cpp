/*
 * Decides whether an image link leads to a regular file inside the base folder. CheckImageLink
 * sorts the link by its scheme, turns it into a path, resolves that path on disk and compares it
 * with the folder ResolveBaseFolder resolved earlier. Both sides go through realpath, so symbolic
 * links and ".." are gone before the comparison. Messages use the names as given, not the resolved
 * ones.
 */
#include "image_links.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "svgfill/xmltree/names.h"

namespace svgfill::render {

namespace {

bool IsAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The scheme of a URL (lower case), or empty for a relative reference.
std::string Scheme(std::string_view href) {
  if (href.empty() || !IsAsciiAlpha(href[0])) return {};
  for (std::size_t i = 1; i < href.size(); ++i) {
    const char c = href[i];
    if (c == ':') {
      std::string scheme;
      for (std::size_t j = 0; j < i; ++j) scheme += AsciiLower(href[j]);
      return scheme;
    }
    // A slash ahead of the colon ends the search, so "a/b:c.png" is a relative reference and not a
    // URL.
    if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

int HexValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The path of a URL reference without query or fragment, %XX decoded (a % that starts no such
// pair is kept, as URL parsers keep it).
std::string DecodedPath(std::string_view reference) {
  std::string path;
  path.reserve(reference.size());
  for (std::size_t i = 0; i < reference.size(); ++i) {
    if (reference[i] == '%' && i + 2 < reference.size()) {
      const int high = HexValue(reference[i + 1]);
      const int low = HexValue(reference[i + 2]);
      if (high >= 0 && low >= 0) {
        // In my%20photo.png the digits 2 and 0 give 32, a space.
        path += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    path += reference[i];
  }
  return path;
}

Error LinkError(std::string_view href, std::string_view why) {
  return Error(ErrorKind::Render,
               "the image " + xmltree::QuoteString(href) + " " + std::string(why));
}

// realpath(3) into a string; empty with errno set when it fails.
std::string RealPath(const std::string& path) {
  // realpath allocates the result with malloc when given no buffer, so it must be released with
  // free.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

BaseFolder ResolveBaseFolder(std::string_view named) {
  BaseFolder base;
  base.named = named.empty() ? std::string(".") : std::string(named);
  // A name with a NUL is left unresolved, and CheckImageLink then treats every file as outside the
  // folder.
  if (base.named.find('\0') == std::string::npos) base.resolved = RealPath(base.named);
  return base;
}

Error CheckImageLink(std::string_view href, const BaseFolder& base) {
  if (href.empty()) return {};
  const std::string scheme = Scheme(href);
  std::string path;
  // Comes before the test for ? and #, which the data itself may contain.
  if (scheme == "data") return {};
  if (href.find_first_of("?#") != std::string_view::npos) {
    return LinkError(href,
                     "has a query or a fragment (after ? or #), with which librsvg draws "
                     "no image: name the file alone");
  }
  if (scheme == "file") {
    std::string_view rest = href.substr(5);
    // Removes 11 of the 12 characters matched, so the slash that starts the path stays:
    // //localhost/a.png becomes /a.png.
    if (rest.starts_with("//localhost/")) rest.remove_prefix(11);
    if (rest.starts_with("///")) rest.remove_prefix(2);
    // After the two cuts a local path starts with exactly one slash. In //host/a.png the second
    // slash shows a machine name, and file:a.png has no slash at all.
    if (!rest.starts_with("/") || rest.starts_with("//")) {
      return LinkError(href, "names a file on another machine: only local files are drawn");
    }
    path = DecodedPath(rest);
  } else if (!scheme.empty() || href.starts_with("//")) {
    return LinkError(href, "is not a file: only files and data: URLs are drawn");
  } else {
    path = DecodedPath(href);
    // Joined with the folder as the caller named it, so that messages show a familiar path.
    if (!path.starts_with('/')) path = base.named + "/" + path;
  }
  // Tested after decoding, because %00 turns into a NUL only there.
  if (path.find('\0') != std::string::npos) return LinkError(href, "is not a file name");

  errno = 0;
  const std::string resolved = RealPath(path);
  if (resolved.empty()) {
    // Saved at once, since building the messages may change errno.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return LinkError(href, "is missing: no file " + path);
    if (error == EACCES) return LinkError(href, "cannot be read: permission denied for " + path);
    return LinkError(href, "cannot be reached: " + path);
  }
  struct stat info {};
  if (stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return LinkError(href, "is not a regular file: " + path);
  }
  const std::string& folder = base.resolved;
  // The slash after the prefix matters: /srv/art2/x.png starts with /srv/art but has a 2 at index
  // 8, so it is outside. The root folder already ends in its slash and needs no such test. An
  // unresolved folder is empty and would be a prefix of every path, so it is ruled out first.
  const bool inside = !folder.empty() && resolved.size() > folder.size() &&
                      resolved.starts_with(folder) &&
                      (folder == "/" || resolved[folder.size()] == '/');
  if (!inside) {
    return LinkError(href, "lies outside " + base.named +
                               ", the folder that images are drawn from (it and its subfolders)");
  }
  return {};
}

}  // namespace svgfill::render
