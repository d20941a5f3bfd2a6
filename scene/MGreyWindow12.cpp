#include "scene/MGreyWindow12.h"

#include <algorithm>

namespace {

// The 32-bit float nearest 1/255; the inverse table is built with it, not by a division, so
// that its entries match those the stored projects were made with.
constexpr float kOneOver255 = 0.003921569f;

}  // namespace

MGreyWindow12::MGreyWindow12() { SetRange(0, 4095); }

void MGreyWindow12::SetRange(uint16_t low, uint16_t high) {
  high = std::min(high, kMaxBound);
  low = std::min(low, high);
  const int lo = low;
  const int hi = high;

  for (int i = 0; i <= lo; ++i) table_[i] = 0;
  const float span = static_cast<float>(hi - lo);
  for (int i = lo + 1; i < hi; ++i) {
    const float quotient = static_cast<float>(i - lo) * 255.0f / span;
    table_[i] = static_cast<uint8_t>(quotient + 0.5f);
  }
  // The white fill comes last so that an empty window (low == high) is white from high on.
  for (int i = hi; i < kTableSize; ++i) table_[i] = 255;

  inverse_[0] = low;
  for (int k = 1; k < kInverseSize - 1; ++k) {
    const float product = static_cast<float>(k * (hi - lo)) * kOneOver255;
    inverse_[k] = static_cast<uint16_t>(static_cast<int>(product + 0.5f) + lo);
  }
  inverse_[kInverseSize - 1] = high;

  low_ = low;
  high_ = high;
}
