// Rendered proof: each code is written into an SVG page as the filler will place it (the
// background in the page's colour, the path in the rectangle's), rendered to PNG by rsvg-convert
// (Debian's librsvg2-bin) and read back by zbarimg (zbar-tools), which must give the payload.
// zbar reads QR, Code 128, Code 39, EAN, UPC-A and ITF-14; Data Matrix, Aztec and PDF417 it does
// not, and their structure is checked module by module in draw_test.cpp instead. The files stay
// in the build directory (tests/codes_rendered) for a look.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "svgfill/codes/colour.h"
#include "svgfill/codes/draw.h"
#include "svgfill/codes/number.h"

extern char** environ;

namespace svgfill::codes {
namespace {

// The exit status of the program `argv[0]`, found on PATH, with its standard output in `out`
// (its standard error dropped); -1 when the program cannot be started.
int RunProgram(const std::vector<std::string>& argv, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

bool Found(const char* program) {
  return RunProgram({"sh", "-c", std::string("command -v ") + program}, "/dev/null") == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string_view> Attribute(const char* text) {
  if (text == nullptr) return std::nullopt;
  return text;
}

std::string Num(double value) {
  return std::string(FormatNumber(value, 6).view());
}

struct RenderCase {
  const char* name;
  Kind kind;
  std::string payload;
  double pageWidth, pageHeight;
  Box box;
  const char* style;       // the rect's style, for its fill, or nullptr
  const char* pageColour;  // or nullptr
  std::string read;        // what zbarimg gives: the payload, or EAN-13's form of a UPC-A
};

void PrintTo(const RenderCase& c, std::ostream* os) {
  *os << c.name;
}

class Rendered : public ::testing::TestWithParam<RenderCase> {
 protected:
  static void SetUpTestSuite() {
    missing_.clear();
    if (!Found("rsvg-convert")) missing_ += " rsvg-convert (Debian: librsvg2-bin)";
    if (!Found("zbarimg")) missing_ += " zbarimg (Debian: zbar-tools)";
  }
  static std::string missing_;
};
std::string Rendered::missing_;

TEST_P(Rendered, ZbarReadsThePayloadBack) {
  if (!missing_.empty()) GTEST_SKIP() << "not rendered, missing:" << missing_;
  const RenderCase& c = GetParam();
  DrawResult result = Draw(c.kind, c.payload, c.box);
  ASSERT_FALSE(result.err) << result.err.message();
  const Drawing& d = result.drawing;
  const Box& b = d.background;

  std::string dir = SVGFILL_CODES_RENDERED;
  std::filesystem::create_directories(dir);
  std::string stem = dir + "/" + c.name;
  {
    std::ofstream svg(stem + ".svg", std::ios::binary);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(c.pageWidth)
        << "\" height=\"" << Num(c.pageHeight) << "\" viewBox=\"0 0 " << Num(c.pageWidth) << ' '
        << Num(c.pageHeight) << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
        << "<rect x=\"" << FormatNumber(b.x, d.decimals).view() << "\" y=\""
        << FormatNumber(b.y, d.decimals).view() << "\" width=\""
        << FormatNumber(b.width, d.decimals).view() << "\" height=\""
        << FormatNumber(b.height, d.decimals).view() << "\" fill=\""
        << PageColour(Attribute(c.pageColour)) << "\"/>\n"
        << "<path fill=\"" << FillColour(Attribute(c.style), std::nullopt) << "\" d=\""
        << d.pathData << "\"/>\n</svg>\n";
  }
  ASSERT_EQ(RunProgram({"rsvg-convert", "-o", stem + ".png", stem + ".svg"}, stem + ".rsvg.txt"),
            0);
  int status =
      RunProgram({"zbarimg", "--raw", "-q", "-Supca.enable", stem + ".png"}, stem + ".txt");
  EXPECT_EQ(status, 0) << "zbarimg found no code in " << stem << ".png";
  EXPECT_EQ(ReadFile(stem + ".txt"), c.read + "\n");
}

const RenderCase kRenderCases[] = {
    // About 2 units (pixels) a module, at places that are not whole pixels.
    {"qr_small",
     Kind::Qr,
     "https://example.org/svgfill",
     100,
     100,
     {10.3, 12.7, 75.5, 75.5},
     nullptr,
     nullptr,
     "https://example.org/svgfill"},
    {"qr_large_utf8",
     Kind::Qr,
     "Grüße, 日本 🙂 ©",
     700,
     500,
     {20, 10, 600, 480},
     "fill:#1a237e;stroke:none",
     "#fffde7",
     "Grüße, 日本 🙂 ©"},
    {"qr_small_utf8",
     Kind::Qr,
     "€ 3,50 für Æøå",
     90,
     90,
     {3.25, 3.75, 80, 80},
     nullptr,
     nullptr,
     "€ 3,50 für Æøå"},
    {"qr_latin1_only", Kind::Qr, "café", 120, 120, {0, 0, 120, 120}, "fill:none", nullptr, "café"},
    {"qr_tall_box", Kind::Qr, "tall", 80, 300, {5, 5, 70, 290}, nullptr, nullptr, "tall"},
    {"code128_small",
     Kind::Code128,
     "ABC-123",
     280,
     120,
     {5.5, 5.25, 260, 100},
     nullptr,
     nullptr,
     "ABC-123"},
    // ASCII only: zbar drops the FNC4 by which Code 128 carries Latin-1's upper half.
    {"code128_large",
     Kind::Code128,
     "svgfill 0.1: {row-42}~",
     1500,
     400,
     {50, 20, 1400, 360},
     "fill:#004d40",
     nullptr,
     "svgfill 0.1: {row-42}~"},
    {"code39",
     Kind::Code39,
     "CODE-39 $5",
     500,
     120,
     {10, 10, 480, 100},
     nullptr,
     nullptr,
     "CODE-39 $5"},
    {"ean13_small",
     Kind::Ean13,
     "400638133393",
     240,
     200,
     {10.5, 10.5, 220, 180},
     nullptr,
     nullptr,
     "4006381333931"},
    {"ean13_large_checked",
     Kind::Ean13,
     "4006381333931",
     1200,
     900,
     {0, 0, 1200, 900},
     "fill:#3e2723",
     "#ffffff",
     "4006381333931"},
    {"ean8", Kind::Ean8, "96385074", 300, 300, {0, 0, 300, 300}, nullptr, nullptr, "96385074"},
    {"upca",
     Kind::UpcA,
     "03600029145",
     400,
     300,
     {0, 0, 400, 300},
     nullptr,
     nullptr,
     "036000291452"},
    {"itf14",
     Kind::Itf14,
     "1540014128876",
     700,
     250,
     {0, 0, 700, 250},
     nullptr,
     nullptr,
     "15400141288763"},
};

INSTANTIATE_TEST_SUITE_P(Codes, Rendered, ::testing::ValuesIn(kRenderCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace svgfill::codes
