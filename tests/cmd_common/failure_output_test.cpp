// Each command's way of telling a failure on standard error, and the guard that turns out of
// memory into it: the bytes written and the status, also while every allocation fails
// (tests/e2e runs the commands themselves on real failures).
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "common/error_report.h"
#include "common/failure_output.h"
#include "common/out_of_memory.h"
#include "failing_allocator.h"

namespace svgfill::testing {
namespace {

using cmd::Command;
using cmd::kFailureTextPiece;

// What `call` writes on standard error, caught in a temporary file, with allocations failing
// while it runs.
template <typename Call>
std::string StandardError(Call call) {
  std::fflush(stderr);
  std::FILE* file = std::tmpfile();
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(file), STDERR_FILENO);
  SetAllocationsFail(true);
  call();
  SetAllocationsFail(false);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string text;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

TEST(MergeMessage, IsOneLineWithATabAfterEachLineFeed) {
  const struct {
    std::string message;
    std::string told;
  } cases[] = {
      {"open a.svg: no such file or directory",
       "svgfill-merge: open a.svg: no such file or directory\n"},
      {"open a\nb.svg: permission denied", "svgfill-merge: open a\n\tb.svg: permission denied\n"},
      {"\n\n", "svgfill-merge: \n\t\n\t\n"},
      {"", "svgfill-merge: \n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StandardError([&] { cmd::PrintMessage(c.message); }), c.told) << c.message;
  }
}

TEST(MergeMessage, LongerThanAPieceComesOutWhole) {
  // Texts told that end just before, at and just after the end of a piece, and texts of several
  // pieces with a line feed at the end of the first piece or around it, so that its tab ends the
  // first piece or begins the second. `lineFeed`: where the line feed is told, 0 for none.
  constexpr std::size_t kPrefix = sizeof("svgfill-merge: ") - 1;
  const struct {
    std::size_t told;
    std::size_t lineFeed;
  } cases[] = {{kFailureTextPiece - 1, 0},
               {kFailureTextPiece, 0},
               {kFailureTextPiece + 1, 0},
               {3 * kFailureTextPiece, kFailureTextPiece - 2},
               {3 * kFailureTextPiece, kFailureTextPiece - 1},
               {3 * kFailureTextPiece, kFailureTextPiece}};
  for (const auto& c : cases) {
    std::string message(c.told - kPrefix - 1 - (c.lineFeed != 0 ? 1 : 0), 'x');
    if (c.lineFeed != 0) message[c.lineFeed - kPrefix] = '\n';
    std::string expected = "svgfill-merge: " + message + "\n";
    if (c.lineFeed != 0) expected.insert(c.lineFeed + 1, "\t");
    ASSERT_EQ(expected.size(), c.told);
    EXPECT_EQ(StandardError([&] { cmd::PrintMessage(message); }), expected)
        << c.told << " " << c.lineFeed;
  }
}

TEST(FailureOutput, IsTheMessageAnEmptyLineAndAStackTraceWithStatus2) {
  EXPECT_EXIT(cmd::FailureOutput("open a\nb.svg: no such file or directory"),
              ::testing::ExitedWithCode(2),
              "^panic: open a\n\tb.svg: no such file or directory\n\nstack trace:\n[^\n]+\n\t");
  // With every allocation failing, as when memory has run out.
  EXPECT_EXIT(
      {
        SetAllocationsFail(true);
        cmd::Fail(Command::Svgfill, OutOfMemoryError());
      },
      ::testing::ExitedWithCode(2), "^panic: out of memory\n\nstack trace:\n[^\n]+\n\t");
}

// A command's main that throws what a failed allocation throws, or hands a library's error on.
int ThrowsBadAlloc(int, char**) {
  throw std::bad_alloc();
}
int ThrowsLengthError(int, char**) {
  throw std::length_error("vector::reserve");
}
int HandsOnOutOfMemory(int, char**) {
  cmd::ThrowIfOutOfMemory(OutOfMemoryError());
  return 0;
}
int HandsOnOtherErrors(int, char**) {
  cmd::ThrowIfOutOfMemory(Error(ErrorKind::InvalidArgument, "no"));
  cmd::ThrowIfOutOfMemory({});
  return 7;
}

TEST(RunCommand, TurnsOutOfMemoryIntoTheFailureOutputWithStatus2) {
  char name[] = "svgfill-merge";
  char* argv[] = {name, nullptr};
  for (auto* body : {ThrowsBadAlloc, ThrowsLengthError, HandsOnOutOfMemory}) {
    int status = -1;
    EXPECT_EQ(StandardError([&] { status = cmd::RunCommand(Command::Merge, body, 1, argv); }),
              "svgfill-merge: out of memory\n");
    EXPECT_EQ(status, 2);
    EXPECT_EXIT(cmd::RunCommand(Command::Svgfill, body, 1, argv), ::testing::ExitedWithCode(2),
                "^panic: out of memory\n\nstack trace:\n");
  }
  int status = -1;
  EXPECT_EQ(
      StandardError([&] { status = cmd::RunCommand(Command::Merge, HandsOnOtherErrors, 1, argv); }),
      "");
  EXPECT_EQ(status, 7);
}

TEST(Fail, TellsTheMessageOrOutOfMemoryWithStatus2) {
  int status = -1;
  const Error refused(ErrorKind::Syntax, "XML syntax error on line 3: unexpected EOF", 3);
  EXPECT_EQ(StandardError([&] { status = cmd::Fail(Command::Merge, refused); }),
            "svgfill-merge: XML syntax error on line 3: unexpected EOF\n");
  EXPECT_EQ(status, 2);
  status = -1;
  EXPECT_EQ(StandardError([&] { status = cmd::Fail(Command::Merge, OutOfMemoryError()); }),
            "svgfill-merge: out of memory\n");
  EXPECT_EQ(status, 2);
  EXPECT_EXIT(cmd::Fail(Command::Svgfill, refused), ::testing::ExitedWithCode(2),
              "^panic: XML syntax error on line 3: unexpected EOF\n\nstack trace:\n");
}

}  // namespace
}  // namespace svgfill::testing
