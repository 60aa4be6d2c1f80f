// Cut points that hand a document out as a pipe, a socket or a slow disk might: pieces from one
// byte to a few 4096-byte blocks, most of them small, and cuts right around 4096 and 8192, where
// a whole reading refills its buffer. The same seed and size always give the same cuts, so that
// a difference found with them can be read again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace svgfill::testing {

// splitmix64: small, fast and good enough to spread cut points.
class CutRandom {
 public:
  explicit CutRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // A number in [low, high].
  std::size_t between(std::size_t low, std::size_t high) {
    return low + static_cast<std::size_t>(next() % (high - low + 1));
  }

 private:
  std::uint64_t state_;
};

// The size of one piece: 1 to 16 bytes for six pieces in ten, up to 256 for most others, up to
// a block or up to three blocks for the rest.
inline std::size_t RandomPieceSize(CutRandom& random) {
  const std::size_t kind = random.between(0, 99);
  if (kind < 60) return random.between(1, 16);
  if (kind < 85) return random.between(17, 256);
  if (kind < 95) return random.between(257, 4096);
  return random.between(4097, 3 * 4096);
}

// The cuts of one random feeding of `size` bytes, sorted, each in (0, size).
inline std::vector<std::size_t> RandomCuts(std::size_t size, std::uint64_t seed) {
  CutRandom random(seed * 0x2545f4914f6cdd1dULL + size);
  std::vector<std::size_t> cuts;
  for (std::size_t at = RandomPieceSize(random); at < size; at += RandomPieceSize(random)) {
    cuts.push_back(at);
  }
  // A cut a few bytes before, at or after each of the first two block ends of a whole reading.
  for (std::size_t block : {std::size_t{4096}, std::size_t{8192}}) {
    const std::size_t at = block - 4 + random.between(0, 8);
    if (at < size) cuts.push_back(at);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

}  // namespace svgfill::testing
