// Images linked as files resolve from the base folder the caller gives; every link that
// librsvg would leave undrawn without a word is an error instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "render_support.h"

namespace svgfill::testing {
namespace {

std::string WithImage(const std::string& href, const char* attribute = "xlink:href") {
  return std::string(kSvgOpen) + R"( width="32" height="16"><image width="16" height="16" )" +
         attribute + "=\"" + href + "\"/></svg>";
}

// The photo's left half is red, its right half blue: drawn at 16 x 16 at the top left.
void ExpectPhotoDrawn(const render::Document& document) {
  const Image image = ReadPng(Png(document));
  ASSERT_EQ(image.width, 32);
  EXPECT_EQ(image.at(2, 8), 0xffff0000u);
  EXPECT_EQ(image.at(13, 8), 0xff0000ffu);
  EXPECT_EQ(image.at(24, 8), 0u);
}

TEST(Images, RelativeLinksResolveFromTheBaseFolder) {
  for (const char* href :
       {"photo.png", "./photo.png", "sub/photo.png", "sub/../photo.png", "ph%6Fto.png"}) {
    SCOPED_TRACE(href);
    const auto document = MustLoad(WithImage(href));
    ASSERT_TRUE(document);
    ExpectPhotoDrawn(*document);
  }
  // SVG 2's href, which wins over xlink:href.
  const auto plain =
      MustLoad(std::string(kSvgOpen) + R"( width="32" height="16"><image width="16" height="16" )"
                                       R"(href="photo.png" xlink:href="nosuch.png"/></svg>)");
  ASSERT_TRUE(plain);
  ExpectPhotoDrawn(*plain);
  // An absolute path and a file: URL inside the folder.
  const std::string absolute = std::filesystem::absolute(kFixtures + "/photo.png").string();
  for (const std::string& href : {absolute, "file://" + absolute}) {
    const auto document = MustLoad(WithImage(href));
    ASSERT_TRUE(document);
    ExpectPhotoDrawn(*document);
  }
}

TEST(Images, ABaseFolderOtherThanTheWorkingOne) {
  TempFolder folder;
  std::filesystem::copy_file(kFixtures + "/photo.png", folder.file("mine.png"));
  const auto document = MustLoad(WithImage("mine.png"), folder.path());
  ASSERT_TRUE(document);
  ExpectPhotoDrawn(*document);
  // The same document from the fixtures' folder has no such image.
  EXPECT_EQ(LoadError(WithImage("mine.png")),
            "the image \"mine.png\" is missing: no file " + kFixtures + "/mine.png");
}

TEST(Images, LinksThatWouldBeLeftUndrawn) {
  TempFolder outside;
  std::filesystem::copy_file(kFixtures + "/photo.png", outside.file("photo.png"));
  std::filesystem::create_directory(outside.file("folder"));
  std::filesystem::create_symlink(outside.file("photo.png"), outside.file("folder/link.png"));
  const std::string folder = outside.file("folder");
  struct Link {
    std::string href;
    std::string message;
  } const links[] = {
      {"nosuch.png", "the image \"nosuch.png\" is missing: no file " + folder + "/nosuch.png"},
      {"../photo.png", "the image \"../photo.png\" lies outside " + folder +
                           ", the folder that images are drawn from (it and its subfolders)"},
      {outside.file("photo.png"), "the image \"" + outside.file("photo.png") + "\" lies outside"},
      {"link.png", "the image \"link.png\" lies outside"},  // a link that leads out
      {".", "the image \".\" is not a regular file: " + folder + "/."},
      {"http://example.org/a.png",
       "the image \"http://example.org/a.png\" is not a file: only files and data: URLs are drawn"},
      {"//host/a.png", "the image \"//host/a.png\" is not a file"},
      {"photo.png#x",
       "the image \"photo.png#x\" has a query or a fragment (after ? or #), with "
       "which librsvg draws no image: name the file alone"},
      {"photo.png?size=2", "the image \"photo.png?size=2\" has a query or a fragment"},
      {"file://host/a.png",
       "the image \"file://host/a.png\" names a file on another machine: only local files"},
  };
  for (const Link& link : links) {
    const std::string message = LoadError(WithImage(link.href), folder);
    EXPECT_TRUE(message.starts_with(link.message)) << message << "\nexpected " << link.message;
  }
  // Neither an empty link nor a data: URL names a file.
  EXPECT_EQ(LoadError(WithImage(""), folder), "");
  EXPECT_EQ(LoadError(WithImage("data:image/png;base64,iVBORw0KGgo="), folder), "");
}

}  // namespace
}  // namespace svgfill::testing
