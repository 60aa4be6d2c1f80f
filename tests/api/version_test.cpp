// The version: the macros of svgfill/version.h come from project(), and the library reports
// the same at run time.
#include "svgfill/version.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace svgfill::testing {
namespace {

TEST(VersionTest, MacrosAreTheProjectVersion) {
  EXPECT_STREQ(SVGFILL_VERSION_STRING, SVGFILL_PROJECT_VERSION);
  EXPECT_EQ(std::to_string(SVGFILL_VERSION_MAJOR) + "." + std::to_string(SVGFILL_VERSION_MINOR) +
                "." + std::to_string(SVGFILL_VERSION_PATCH),
            SVGFILL_VERSION_STRING);
  static_assert(SVGFILL_VERSION == SVGFILL_VERSION_MAJOR * 10000 + SVGFILL_VERSION_MINOR * 100 +
                                       SVGFILL_VERSION_PATCH);
}

TEST(VersionTest, LibraryReportsTheVersionItWasBuiltWith) {
  EXPECT_EQ(Version(), std::string_view(SVGFILL_VERSION_STRING));
  // A static string that ends in a NUL, so that data() can go to C functions as it is.
  EXPECT_EQ(Version().data()[Version().size()], '\0');
}

}  // namespace
}  // namespace svgfill::testing
