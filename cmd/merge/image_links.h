// The links of images as files: a relative path in a row's value names a file beside the data
// file, one in the template a file beside the template, one on the command line a file in the
// working folder. Each written document links them so that they resolve from the folder it is
// written in, or holds them whole as data: URIs (--embed-images). Links with a scheme (http:,
// data:, file:), absolute paths and links within the document (#id) are left as they are,
// absolute paths but for embedding.
#pragma once

#include <string>
#include <string_view>

#include "svgfill/error.h"

namespace svgfill::merge {

// A link read as a file, when it names one.
struct LinkedFile {
  bool local = false;     // a path, relative or absolute, with no scheme
  bool absolute = false;  // beginning with "/"
  std::string path;       // the path, its %XX escapes decoded
  std::string suffix;     // a "?query" or "#fragment" after it, as written
};

[[nodiscard]] LinkedFile ReadLink(std::string_view link);

// The folder a file path lies in, "" for a name without a folder (the working one).
[[nodiscard]] std::string FolderOf(std::string_view path);

// `path` from the folder `base` ("" for the working one) as an absolute path, "." and ".."
// taken as written (lexically).
[[nodiscard]] std::string AbsolutePath(std::string_view base, std::string_view path);

// The link that reaches the file `file` (absolute) from a document in `folder` (absolute):
// relative, with "..", escaping what a link cannot hold as it is (%, spaces, #, ?).
[[nodiscard]] std::string RelativeLink(std::string_view folder, std::string_view file);

// "data:image/png;base64,..." for the file at `path` (as the messages name it: `shown`), its
// kind told by its bytes (PNG, JPEG, GIF, WebP, SVG). Errors: "open PATH: ...", "read PATH:
// ...", and a file of no kind known, each naming it.
[[nodiscard]] Error DataUri(const std::string& path, std::string_view shown, std::string& out);

// Whether the file can be opened for reading; the error says why not.
[[nodiscard]] Error CheckReadable(const std::string& path, std::string_view shown);

// The media type that the bytes begin with, or empty.
[[nodiscard]] std::string_view MediaTypeOf(std::string_view bytes);

// The working folder, absolute; "/" when it cannot be known.
[[nodiscard]] const std::string& WorkingFolder();

}  // namespace svgfill::merge
