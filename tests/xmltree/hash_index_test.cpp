// The index behind the name tables: ordinary keys keep the fixed seed (so that a reading costs
// the same every time), and keys steered onto one chain under that seed make it take a seed the
// document cannot know, after which every key is still found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree/hash_index.h"
#include "tree/name_table.h"

namespace svgfill::testing {
namespace {

using xmltree::HashBytes;
using xmltree::HashIndex;
using xmltree::HashSeed;

struct Keys {
  std::vector<std::string> keys;
  // A hash that puts every key on one chain under the fixed seed, as a document crafted
  // against that seed would; under any other seed, the real hash.
  bool steered = false;
  std::uint64_t hash(std::uint32_t id, const HashSeed& seed) const {
    if (steered && seed.a == HashSeed{}.a && seed.b == HashSeed{}.b) return 0x5555;
    return HashBytes(keys[id].data(), keys[id].size(), seed);
  }
  HashIndex index;
  void add(std::string key) {
    keys.push_back(std::move(key));
    const auto id = static_cast<std::uint32_t>(keys.size() - 1);
    index.insert(hash(id, index.seed()), id,
                 [this](std::uint32_t other, const HashSeed& seed) { return hash(other, seed); });
  }
  void expectAllFound() const {
    for (std::uint32_t id = 0; id < keys.size(); ++id) {
      const std::uint32_t found = index.find(hash(id, index.seed()), [&](std::uint32_t candidate) {
        return keys[candidate] == keys[id];
      });
      ASSERT_EQ(found, id) << keys[id];
    }
  }
};

TEST(HashIndex, OrdinaryKeysKeepTheFixedSeed) {
  Keys k;
  for (int i = 0; i < 100000; ++i) k.add("name" + std::to_string(i));
  EXPECT_EQ(k.index.seed().a, HashSeed{}.a);
  k.expectAllFound();
}

// The first slots are the index's own; it leaves them when it first grows, at half of them
// full: keys on each side of that are all found, after a rebuild under another seed too.
TEST(HashIndex, KeysEitherSideOfTheFirstGrowthAreFound) {
  const std::size_t half = HashIndex::kInitialSlots / 2;
  for (const std::size_t count : {half - 1, half, half + 1, half + 2}) {
    for (const bool steered : {false, true}) {
      Keys k;
      k.steered = steered;
      for (std::size_t i = 0; i < count; ++i) k.add("k" + std::to_string(i));
      SCOPED_TRACE(::testing::Message() << count << " keys, steered " << steered);
      EXPECT_EQ(k.index.size(), count);
      k.expectAllFound();
    }
  }
}

TEST(HashIndex, KeysOnOneChainMakeItTakeAnotherSeed) {
  Keys k;
  k.steered = true;
  for (int i = 0; i < 20000; ++i) k.add("aaaaaaaa" + std::to_string(i) + "zzzzzzzz");
  EXPECT_NE(k.index.seed().a, HashSeed{}.a);
  k.expectAllFound();
}

// The bound on a probe, pinned on each side: keys on one chain keep the fixed seed while the
// longest probe stays below 64, and the key whose probe reaches 64 changes the seed.
TEST(HashIndex, TheSeedChangesWhereAProbeReachesTheBound) {
  Keys k;
  k.steered = true;
  for (int i = 0; i < 64; ++i) k.add("key" + std::to_string(i));
  EXPECT_EQ(k.index.seed().a, HashSeed{}.a);
  k.expectAllFound();
  k.add("one more");
  EXPECT_NE(k.index.seed().a, HashSeed{}.a);
  k.expectAllFound();
}

// Every byte of a key counts: keys that differ only in the middle, with the same length and the
// same first and last eight bytes, get different hashes.
TEST(HashIndex, EveryByteOfAKeyCounts) {
  const HashSeed seed;
  const std::string a = "aaaaaaaa0001zzzzzzzz";
  const std::string b = "aaaaaaaa0002zzzzzzzz";
  EXPECT_NE(HashBytes(a.data(), a.size(), seed), HashBytes(b.data(), b.size(), seed));
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string key(size, 'x');
    for (std::size_t i = 0; i < size; ++i) {
      std::string other = key;
      other[i] = 'y';
      EXPECT_NE(HashBytes(key.data(), key.size(), seed),
                HashBytes(other.data(), other.size(), seed))
          << "size " << size << ", byte " << i;
    }
  }
}

}  // namespace
}  // namespace svgfill::testing
