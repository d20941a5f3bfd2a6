#pragma once
// MIndexPair: a 16-bit index with the value it had before, for choices that can go back one
// step or switch between the last two values.
#include <cstdint>

class MIndexPair {
 public:
  // Current and previous both `value`.
  explicit MIndexPair(uint16_t value) : current_(value), previous_(value) {}

  // The current value becomes the previous one and `value` the current → the old current.
  uint16_t Set(uint16_t value) {
    const uint16_t old = current_;
    previous_ = current_;
    current_ = value;
    return old;
  }
  // The previous value becomes the current one again → it.
  uint16_t Revert() {
    current_ = previous_;
    return current_;
  }
  // Set(value) when `value` differs from the current one; otherwise current and previous swap
  // → the new current.
  uint16_t Toggle(uint16_t value) {
    if (value != current_) return Set(value);
    const uint16_t old = current_;
    current_ = previous_;
    previous_ = old;
    return current_;
  }
  uint16_t GetCurrent() const { return current_; }

 private:
  uint16_t current_;
  uint16_t previous_;
};
