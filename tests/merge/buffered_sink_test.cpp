// The buffered sink the merge writes its files through: what reaches the file is every piece in
// order, whether a piece is copied into the buffer or goes out from where it is (either side of
// kDirect, and of a full buffer), and a failed write is refused from then on.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "buffered_sink.h"

namespace svgfill::merge {
namespace {

class TempFile {
 public:
  TempFile() {
    std::string name = ::testing::TempDir() + "buffered-sink-XXXXXX";
    fd_ = mkstemp(name.data());
    path_ = name;
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] std::string contents() const {
    std::string all;
    const int in = open(path_.c_str(), O_RDONLY);
    char chunk[65536];
    for (ssize_t n; (n = read(in, chunk, sizeof chunk)) > 0;) {
      all.append(chunk, static_cast<std::size_t>(n));
    }
    close(in);
    return all;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

std::string Piece(std::size_t size, char first) {
  std::string piece(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    piece[i] = static_cast<char>(static_cast<std::size_t>(first) + i % 23);
  return piece;
}

TEST(BufferedFdSinkTest, PiecesOfEverySizeReachTheFileInOrder) {
  constexpr std::size_t kDirect = BufferedFdSink::kDirect;
  constexpr std::size_t kSize = BufferedFdSink::kSize;
  const std::vector<std::vector<std::size_t>> cases = {
      {kDirect - 1, kDirect, kDirect + 1},
      {10, kDirect, 10},
      {10, kDirect - 1, 10, kDirect + 1, 3},
      {kSize - 1, 1, 1},
      {kSize - kDirect + 1, kDirect - 1, 5},
      {kSize, 7},
      {kSize + 1},
      {0, 1, 0, kDirect, 0},
  };
  for (const auto& sizes : cases) {
    TempFile file;
    BufferedFdSink sink;
    sink.reset(file.fd());
    std::string expected;
    char first = 'a';
    for (const std::size_t size : sizes) {
      const std::string piece = Piece(size, first++);
      ASSERT_TRUE(sink.write(piece));
      expected += piece;
    }
    ASSERT_TRUE(sink.flush());
    EXPECT_EQ(file.contents(), expected) << "pieces of " << ::testing::PrintToString(sizes);
  }
}

TEST(BufferedFdSinkTest, AFailedWriteRefusesEveryPieceAfterIt) {
  for (const std::size_t size : {std::size_t{10}, BufferedFdSink::kDirect}) {
    BufferedFdSink sink;
    sink.reset(-1);
    const std::string piece = Piece(size, 'a');
    // A small piece fails at the flush, a large one at once.
    const bool written = sink.write(piece) && sink.flush();
    EXPECT_FALSE(written);
    EXPECT_EQ(sink.errorNumber(), EBADF);
    EXPECT_FALSE(sink.write("x"));
  }
}

}  // namespace
}  // namespace svgfill::merge
