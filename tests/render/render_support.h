// What the render tests share: loading and drawing into memory, reading a PNG back, running
// the Debian tools (poppler-utils) on a written file, and a temporary folder.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/render/render.h"
#include "svgfill/xmltree/sinks.h"

namespace svgfill::testing {

inline const std::string kFixtures = SVGFILL_RENDER_FIXTURES;
inline constexpr std::string_view kSvgOpen =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

// A document that must load.
inline std::unique_ptr<render::Document> MustLoad(std::string_view svg,
                                                  std::string_view base = kFixtures) {
  render::LoadResult loaded = render::Document::Load(svg, base);
  EXPECT_FALSE(loaded.err) << loaded.err.message();
  return std::move(loaded.document);
}

// The load's error message, or "" when it loads.
inline std::string LoadError(std::string_view svg, std::string_view base = kFixtures) {
  render::LoadResult loaded = render::Document::Load(svg, base);
  return loaded.err.message();
}

inline std::string Pdf(const render::Document& document) {
  std::string bytes;
  xmltree::StringSink sink(bytes);
  const Error err = render::WritePdf(document, sink);
  EXPECT_FALSE(err) << err.message();
  return bytes;
}

inline std::string Png(const render::Document& document, const render::PngOptions& options = {}) {
  std::string bytes;
  xmltree::StringSink sink(bytes);
  const Error err = render::WritePng(document, options, sink);
  EXPECT_FALSE(err) << err.message();
  return bytes;
}

// A PNG decoded by cairo: pixels as cairo keeps them (ARGB32 premultiplied, or RGB24).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  [[nodiscard]] std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

inline Image ReadPng(const std::string& bytes) {
  struct Reader {
    std::string_view rest;
    static cairo_status_t Read(void* closure, unsigned char* data, unsigned int length) {
      auto& reader = *static_cast<Reader*>(closure);
      if (reader.rest.size() < length) return CAIRO_STATUS_READ_ERROR;
      std::copy_n(reader.rest.data(), length, data);
      reader.rest.remove_prefix(length);
      return CAIRO_STATUS_SUCCESS;
    }
  } reader{bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&Reader::Read, &reader);
  Image image;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    for (int y = 0; y < image.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = 0; x < image.width; ++x) {
        image.pixels.push_back(alpha ? row[x] : (row[x] | 0xff000000u));
      }
    }
  }
  cairo_surface_destroy(surface);
  return image;
}

// A folder of its own under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "svgfill-render-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string file(std::string_view name) const {
    return path_ + "/" + std::string(name);
  }
  std::string write(std::string_view name, std::string_view bytes) const {
    const std::string path = file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the program `name` is on PATH.
inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Skips the test, with the package to install, when poppler-utils' `tool` is missing.
#define SVGFILL_NEED_TOOL(tool)                                                           \
  do {                                                                                    \
    if (!::svgfill::testing::HaveTool(tool)) {                                            \
      GTEST_SKIP() << tool << " is missing (apt-get install poppler-utils): not checked"; \
    }                                                                                     \
  } while (false)

// What `command` prints on standard output; the test fails when it exits other than with 0.
inline std::string RunTool(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return output;
}

// The value of pdfinfo's line `key:` (such as "Pages" or "Page    2 size").
inline std::string PdfInfo(const std::string& info, const std::string& key) {
  const std::size_t at = info.find(key + ":");
  if (at == std::string::npos) return "(no " + key + ")";
  std::size_t begin = at + key.size() + 1;
  while (begin < info.size() && info[begin] == ' ') ++begin;
  return info.substr(begin, info.find('\n', begin) - begin);
}

// Sets an environment variable for a scope, and restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    had_ = std::getenv(name) != nullptr;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace svgfill::testing
