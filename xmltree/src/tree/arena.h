// Bump allocation for the nodes and strings of one tree, released all at once.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace svgfill::xmltree {

class Arena {
 public:
  // The first bytes are the arena's own: what a small document keeps takes no allocation.
  static constexpr std::size_t kInPlace = 8 * 1024;

  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `size` bytes aligned to `align` (a power of two no larger than alignof(max_align_t)).
  [[nodiscard]] void* allocate(std::size_t size, std::size_t align) {
    auto cur = reinterpret_cast<std::uintptr_t>(cursor_);
    std::uintptr_t aligned = (cur + (align - 1)) & ~static_cast<std::uintptr_t>(align - 1);
    if (cursor_ != nullptr && aligned + size <= reinterpret_cast<std::uintptr_t>(limit_)) {
      cursor_ = reinterpret_cast<char*>(aligned + size);
      return reinterpret_cast<void*>(aligned);
    }
    return allocateSlow(size, align);
  }

  // A value-initialised object; only trivially destructible types, since nothing is destroyed.
  template <class T>
  [[nodiscard]] T* make() {
    static_assert(std::is_trivially_destructible_v<T>);
    return new (allocate(sizeof(T), alignof(T))) T();
  }

  template <class T>
  [[nodiscard]] std::span<T> makeArray(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T>);
    if (count == 0) return {};
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    T* items = static_cast<T*>(allocate(sizeof(T) * count, alignof(T)));
    for (std::size_t i = 0; i < count; ++i) new (items + i) T();
    return {items, count};
  }

  // A copy of `text` that lives as long as the arena.
  [[nodiscard]] std::string_view copy(std::string_view text) {
    if (text.empty()) return {};
    char* bytes = static_cast<char*>(allocate(text.size(), 1));
    std::memcpy(bytes, text.data(), text.size());
    return {bytes, text.size()};
  }

 private:
  void* allocateSlow(std::size_t size, std::size_t align);

  alignas(alignof(std::max_align_t)) char inPlace_[kInPlace];
  char* cursor_ = inPlace_;
  char* limit_ = inPlace_ + kInPlace;
  std::size_t nextBlockSize_ = 16 * 1024;
  std::vector<void*> blocks_;
};

}  // namespace svgfill::xmltree
