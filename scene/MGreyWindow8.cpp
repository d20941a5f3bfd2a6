#include "scene/MGreyWindow8.h"

MGreyWindow8::MGreyWindow8() {
  SetLimits(0, 255);
  Build(0, 255);
}

void MGreyWindow8::SetLimits(uint8_t outputMinimum, uint8_t outputMaximum) {
  outputMinimum_ = outputMinimum;
  outputMaximum_ = outputMaximum;
}

void MGreyWindow8::Build(uint8_t low, uint8_t high) {
  const int lo = low;
  const int hi = high;
  const int m = outputMinimum_;
  const int M = outputMaximum_;

  for (int i = 0; i <= lo; ++i) table_[i] = outputMinimum_;
  for (int i = lo + 1; i < hi; ++i) {
    const float quotient = static_cast<float>((i - lo) * (M - m)) / static_cast<float>(hi - lo);
    table_[i] = static_cast<uint8_t>(m + static_cast<int>(quotient + 0.5f));
  }
  for (int i = hi; i < kTableSize; ++i) table_[i] = outputMaximum_;

  for (int j = 0; j <= m; ++j) inverse_[j] = low;
  for (int j = m + 1; j < M; ++j) {
    const float quotient = static_cast<float>((j - m) * (hi - lo)) / static_cast<float>(M - m);
    inverse_[j] = static_cast<uint8_t>(lo + static_cast<int>(quotient + 0.5f));
  }
  for (int j = M; j < kTableSize; ++j) inverse_[j] = high;

  low_ = low;
  high_ = high;
}
