// The folders of --out's paths, opened below the pattern's folder one name at a time: what is
// found at the end, and the links refused on the way (tests/e2e/merge_cases.py runs the command
// on them too).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "safe_path.h"

namespace svgfill::testing {
namespace {

using merge::FolderBeneath;
using merge::OutputPlace;

class FolderBeneathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/svgfill-safe-path-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/out/sub/deep");
    std::filesystem::create_directories(root_ + "/outside");
    std::ofstream(root_ + "/out/sub/marker");
    std::ofstream(root_ + "/out/kept.svg") << "old";
    ::chmod((root_ + "/out/kept.svg").c_str(), 0640);
    ::mkfifo((root_ + "/out/fifo").c_str(), 0600);
    std::ofstream(root_ + "/out/sub/deep/inner");
    std::filesystem::create_directory_symlink("../outside", root_ + "/out/sub/link");
    folder_ = FolderBeneath(root_.size() + 4);  // the "/" after root_/out
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Opens `rest` below the pattern's folder root_/out.
  Error open(const std::string& rest, OutputPlace& place) {
    path_ = root_ + "/out/" + rest;
    return folder_.open(path_, place);
  }
  bool FolderHolds(const OutputPlace& place, const char* name) {
    struct stat st {};
    return ::fstatat(place.folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  }

  std::string root_;
  std::string path_;
  FolderBeneath folder_{std::string::npos};
};

TEST_F(FolderBeneathTest, FindsWhatTheNameIs) {
  OutputPlace place;
  ASSERT_FALSE(open("new.svg", place));
  EXPECT_EQ(place.name, "new.svg");
  EXPECT_EQ(place.kind, OutputPlace::Kind::Missing);
  EXPECT_TRUE(FolderHolds(place, "kept.svg"));

  ASSERT_FALSE(open("kept.svg", place));
  EXPECT_EQ(place.kind, OutputPlace::Kind::Regular);
  EXPECT_EQ(place.mode, 0640u);

  ASSERT_FALSE(open("fifo", place));
  EXPECT_EQ(place.kind, OutputPlace::Kind::Special);

  // Empty names are skipped and "." and ".." taken as they are, never leaving through a link.
  ASSERT_FALSE(open("sub//deep/../x.svg", place));
  EXPECT_EQ(place.name, "x.svg");
  EXPECT_TRUE(FolderHolds(place, "marker"));
  ASSERT_FALSE(open("./sub/./deep/y.svg", place));
  EXPECT_TRUE(FolderHolds(place, "inner"));
}

TEST_F(FolderBeneathTest, RefusesLinksAndWhatIsNoFile) {
  const std::string out = root_ + "/out/";
  const std::pair<std::string, std::string> kRefused[] = {
      {"sub/link/a.svg", out + "sub/link is a symbolic link, which --out does not follow"},
      {"sub/link/../kept.svg", out + "sub/link is a symbolic link, which --out does not follow"},
      {"sub/link", "is a symbolic link, which --out does not follow"},
      {"sub", "is a directory"},
      {"sub/", "is a directory"},
      {"kept.svg/a.svg", "not a directory"},
      {"none/a.svg", "no such file or directory"},
  };
  for (const auto& [rest, description] : kRefused) {
    SCOPED_TRACE(rest);
    OutputPlace place;
    EXPECT_EQ(open(rest, place).message(), "open " + out + rest + ": " + description);
  }
}

}  // namespace
}  // namespace svgfill::testing
