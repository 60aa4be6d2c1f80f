// The texts of a tree (attribute values, character data, comments, directives), kept apart from
// its nodes in blocks that are allocated in reading order, so that a writer that has passed a
// block can hand its memory back while it writes the rest.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace svgfill::xmltree {

class TextStore {
 public:
  TextStore() = default;
  ~TextStore();
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // A copy of `text` that lives until its block is released or the store is destroyed.
  [[nodiscard]] std::string_view copy(std::string_view text);

  // The blocks in the order they were allocated, for a writer that releases them.
  [[nodiscard]] std::size_t blockCount() const noexcept { return blocks_.size(); }
  [[nodiscard]] bool blockHolds(std::size_t block, const char* text) const noexcept {
    const Block& b = blocks_[block];
    return b.start != nullptr && text >= b.start && text < b.start + b.size;
  }
  // Gives the block's memory back; nothing in it may be read afterwards.
  void release(std::size_t block) noexcept;

 private:
  struct Block {
    char* start;
    std::size_t size;
  };
  char* newBlock(std::size_t size);

  std::vector<Block> blocks_;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  std::size_t nextBlockSize_ = 64 * 1024;
};

}  // namespace svgfill::xmltree
