// A growing array whose first N elements live in the object itself: the tables a document
// fills hold a small document's entries without an allocation of their own, and grow by
// doubling on the heap past them. For trivially copyable elements; not movable, since its
// elements may be its own.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace svgfill::xmltree {

template <class T, std::size_t N>
class InlineVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  static_assert(N > 0);

 public:
  InlineVector() = default;
  ~InlineVector() {
    if (data_ != inPlace()) std::free(data_);
  }
  InlineVector(const InlineVector&) = delete;
  InlineVector& operator=(const InlineVector&) = delete;

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] T& operator[](std::size_t i) noexcept { return data_[i]; }
  [[nodiscard]] const T& operator[](std::size_t i) const noexcept { return data_[i]; }

  // Adds `value` at the end; the elements may move. Throws std::bad_alloc when it cannot grow,
  // with the array as it was. `value` may be one of the elements: it is copied first.
  void push_back(const T& value) {
    if (size_ == capacity_) [[unlikely]] {
      const T copy = value;
      grow();
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = value;
  }

 private:
  T* inPlace() noexcept { return reinterpret_cast<T*>(storage_); }

  void grow() {
    if (capacity_ > static_cast<std::size_t>(-1) / (2 * sizeof(T))) throw std::bad_alloc();
    const std::size_t capacity = 2 * capacity_;
    void* grown = std::malloc(capacity * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    std::memcpy(grown, data_, size_ * sizeof(T));
    if (data_ != inPlace()) std::free(data_);
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  alignas(T) unsigned char storage_[N * sizeof(T)];
  T* data_ = inPlace();
  std::size_t size_ = 0;
  std::size_t capacity_ = N;
};

}  // namespace svgfill::xmltree
