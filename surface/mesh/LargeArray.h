#pragma once
// LargeArray: an array of trivially copyable records in one large block whose pages are mapped
// when it is made (platform/LargeBlocks.h), for work arrays of millions of records that are
// filled as soon as they are made: mapping the block at once costs far less than a page fault
// for every 4 KB touched. Growing copies the records into a larger block. Making or growing
// throws std::bad_alloc when the block cannot be had; the array then stays as it was. New
// records are not initialised.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/LargeBlocks.h"

template <class T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeArray() = default;
  ~LargeArray() { vx::platform::FreeLargeBlock(data_); }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) {
    assert(i < size_);
    return data_[i];
  }
  const T& operator[](size_t i) const {
    assert(i < size_);
    return data_[i];
  }
  T& back() { return (*this)[size_ - 1]; }

  // Room for at least `capacity` records.
  void reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    T* grown = static_cast<T*>(vx::platform::AllocateMappedLargeBlock(capacity * sizeof(T)));
    if (grown == nullptr) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(static_cast<void*>(grown), data_, size_ * sizeof(T));
    vx::platform::FreeLargeBlock(data_);
    data_ = grown;
    capacity_ = capacity;
  }
  // Room for `more` records beyond the size, growing by half at least.
  void reserve_more(size_t more) {
    if (size_ + more > capacity_) reserve(std::max(size_ + more, capacity_ + capacity_ / 2));
  }
  void resize(size_t size) {
    reserve_more(size > size_ ? size - size_ : 0);
    size_ = size;
  }
  void push_back(const T& value) {
    reserve_more(1);
    data_[size_++] = value;
  }
  void pop_back() {
    assert(size_ > 0);
    --size_;
  }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
