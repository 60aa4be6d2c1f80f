// The document's storage keeps its first entries, records and bytes in itself and moves to the
// heap past them: on each side of each of those limits, everything kept is still there and
// intact, and what is handed out after the move does not overlap what came before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tree/arena.h"
#include "tree/inline_vector.h"
#include "tree/node_record.h"

namespace svgfill::testing {
namespace {

using xmltree::Arena;
using xmltree::InlineVector;
using xmltree::NodeArray;

TEST(InPlaceStorage, InlineVectorKeepsEveryElementAcrossItsGrowths) {
  constexpr std::size_t kInPlace = 8;
  for (const std::size_t count : {kInPlace - 1, kInPlace, kInPlace + 1, 2 * kInPlace + 1, 1000ul}) {
    InlineVector<std::uint64_t, kInPlace> v;
    for (std::size_t i = 0; i < count; ++i) v.push_back(i * 0x9E3779B97F4A7C15u);
    ASSERT_EQ(v.size(), count);
    EXPECT_GE(v.capacity(), count);
    EXPECT_EQ(v.capacity() == kInPlace, count <= kInPlace) << count;
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(v[i], i * 0x9E3779B97F4A7C15u) << i;
  }
}

// An element added again, when adding it moves the elements: the sanitizer build sees a read of
// the old place.
TEST(InPlaceStorage, InlineVectorAddsOneOfItsOwnElementsAsItGrows) {
  InlineVector<std::uint64_t, 4> v;
  for (std::uint64_t i = 0; i < 4; ++i) v.push_back(i + 100);
  v.push_back(v[0]);  // out of its own storage
  for (std::uint64_t i = 5; i < 8; ++i) v.push_back(i + 100);
  v.push_back(v[1]);  // out of the heap
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(v[4], 100u);
  EXPECT_EQ(v[8], 101u);
}

TEST(InPlaceStorage, NodeArrayKeepsEveryRecordAcrossItsGrowths) {
  constexpr std::uint32_t kInPlace = NodeArray::kInPlace;
  for (const std::uint32_t count : {kInPlace - 1, kInPlace, kInPlace + 1, 4 * kInPlace + 1}) {
    NodeArray nodes;
    for (std::uint32_t i = 0; i < count; ++i) {
      ASSERT_EQ(nodes.add(i * 3 + 1), i);
      nodes[i].name = i ^ 0x5A5A5A5A;
    }
    ASSERT_EQ(nodes.size(), count);
    for (std::uint32_t i = 0; i < count; ++i) {
      ASSERT_EQ(nodes[i].info, i * 3 + 1) << i;
      ASSERT_EQ(nodes[i].name, i ^ 0x5A5A5A5A) << i;
      ASSERT_EQ(nodes[i].parent, xmltree::kNoNode) << i;
    }
  }
}

// Allocations that fill the arena's own bytes to within `left` of their end, then one more: all
// of them keep what was written into them, and none overlaps another.
TEST(InPlaceStorage, ArenaAllocationsOnEachSideOfItsOwnBytes) {
  for (const std::size_t left : {0ul, 1ul, 7ul, 8ul, 9ul, 64ul}) {
    for (const std::size_t last : {1ul, 8ul, 9ul, 4096ul, 100000ul}) {
      Arena arena;
      struct Piece {
        unsigned char* at;
        std::size_t size;
        unsigned char fill;
      };
      std::vector<Piece> pieces;
      auto take = [&](std::size_t size) {
        auto* p = static_cast<unsigned char*>(arena.allocate(size, 8));
        const auto fill = static_cast<unsigned char>(pieces.size() * 37 + 1);
        std::memset(p, fill, size);
        pieces.push_back({p, size, fill});
      };
      take(Arena::kInPlace - left);
      take(last);
      take(16);
      for (const Piece& piece : pieces) {
        for (std::size_t i = 0; i < piece.size; ++i) ASSERT_EQ(piece.at[i], piece.fill);
      }
      for (std::size_t a = 0; a < pieces.size(); ++a) {
        for (std::size_t b = a + 1; b < pieces.size(); ++b) {
          const bool apart = pieces[a].at + pieces[a].size <= pieces[b].at ||
                             pieces[b].at + pieces[b].size <= pieces[a].at;
          EXPECT_TRUE(apart) << "left " << left << " last " << last << ": " << a << " and " << b;
        }
      }
    }
  }
}

}  // namespace
}  // namespace svgfill::testing
