#include "imaging/ThresholdScale.h"

#include <algorithm>
#include <cmath>

#include "objects/MPalette.h"

void ThresholdScale::Place(int32_t clientLeft, int32_t clientRight) {
  left_ = clientLeft + kLeftMargin;
  rightLimit_ = clientRight - kRightMargin;
  width_ = rightLimit_ - left_ + 1;
}

void ThresholdScale::SetMaximum(int32_t maximum) {
  minimum_ = 0;
  maximum_ = uint16_t(std::clamp<int32_t>(maximum, 0, kLargestValue));
  span_ = uint16_t(maximum_ + 1);
}

int32_t ThresholdScale::LowPixel(int32_t value) const {
  if (width_ < 1) return left_;
  return int32_t(std::trunc(double(value) * width_ / span_)) + left_;
}

int32_t ThresholdScale::HighPixel(int32_t value) const {
  if (width_ < 1) return left_;
  return std::min(int32_t(std::trunc(double(value) * width_ / span_)) + left_, rightLimit_ + 1);
}

uint16_t ThresholdScale::LowValue(int32_t& pixel) const {
  pixel = std::clamp(pixel, left_, std::max(left_, rightLimit_));
  const int32_t value = width_ < 1 ? 0 : int32_t(int64_t(pixel - left_) * span_ / width_);
  return uint16_t(std::max<int32_t>(value, minimum_));
}

uint16_t ThresholdScale::HighValue(int32_t& pixel) const {
  pixel = std::max(pixel, left_);
  const int32_t value = width_ < 1 ? 0 : int32_t(int64_t(pixel - left_) * span_ / width_);
  return uint16_t(value > maximum_ ? kLargestValue : value);
}

ThresholdScale::RangeRamp ThresholdScale::RampOf(uint16_t low, uint16_t high,
                                                 const MColor& colour) const {
  const int32_t top = std::min<int32_t>(high, maximum_);
  RangeRamp ramp;
  ramp.first = uint16_t(std::min<int32_t>(int32_t(low) * 256 / span_, 255));
  ramp.last = uint16_t(std::min<int32_t>(top * 256 / span_, 255));
  const auto scaled = [&](int32_t by) {
    return MColor(uint8_t(colour.red * by / span_), uint8_t(colour.green * by / span_),
                  uint8_t(colour.blue * by / span_));
  };
  ramp.from = scaled(std::min<int32_t>(low, span_));
  ramp.to = scaled(top);
  return ramp;
}

void ThresholdScale::FillPalette(MPalette& palette, uint16_t low, uint16_t high,
                                 const MColor& colour) const {
  palette.SetEntries(0, MPalette::kEntryCount, MColor(0, 0, 0), MColor(255, 255, 255));
  const RangeRamp ramp = RampOf(low, high, colour);
  if (ramp.last < ramp.first) return;
  palette.SetEntries(ramp.first, uint16_t(ramp.last - ramp.first + 1), ramp.from, ramp.to);
}
