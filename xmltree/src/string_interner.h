// Keeps one copy of each distinct name or namespace in the tree's arena. Names repeat on every
// element, so the lookup is an open-addressed table with a cheap hash rather than a general map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "arena.h"

namespace svgfill::xmltree {

class StringInterner {
 public:
  explicit StringInterner(Arena& arena) : arena_(arena), slots_(64) {}

  [[nodiscard]] std::string_view intern(std::string_view text) {
    if (text.empty()) return {};
    const std::uint64_t hash = Hash(text);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.text.data() == nullptr) {
        slot = {hash, arena_.copy(text)};
        if (++used_ * 2 > slots_.size()) grow();
        return find(text, hash);
      }
      if (slot.hash == hash && slot.text == text) return slot.text;
    }
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::string_view text;
  };

  // The length and the first and last eight bytes, mixed: constant time for long namespace
  // names too; texts that share all of them are still told apart by the comparison.
  static std::uint64_t Hash(std::string_view text) {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (text.size() >= 8) {
      std::memcpy(&head, text.data(), 8);
      std::memcpy(&tail, text.data() + text.size() - 8, 8);
    } else {
      for (char c : text) head = (head << 8) | static_cast<unsigned char>(c);
    }
    std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ULL) ^ text.size()) * 0xFF51AFD7ED558CCDULL;
    return h ^ (h >> 32);
  }

  std::string_view find(std::string_view text, std::uint64_t hash) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.hash == hash && slot.text == text) return slot.text;
    }
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.text.data() == nullptr) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].text.data() != nullptr) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  Arena& arena_;
  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t used_ = 0;
};

}  // namespace svgfill::xmltree
