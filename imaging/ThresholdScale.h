#pragma once
// ThresholdScale: the arithmetic of the threshold range control without its window: the grey
// scale 0 .. span − 1 laid over the pixels left .. rightLimit of the control, the mapping of
// values to marker pixels and back, and the palette of its ramp.
//
// The scale runs from pixel `left` (value 0) to rightLimit + 1 (value span); with a control of
// client width W, left = 10 and rightLimit = W − 13 (client right − 12), width = rightLimit −
// left + 1. A width of 400 gives 10.24 levels a pixel. A control too narrow for a scale (width
// below 1) maps every pixel to value 0 and every value to pixel `left`, so nothing divides by
// zero.
//
// The maximum is kept within 0 .. 4095 (a 12-bit scale; 65535 would make the span 0).
#include <cstdint>

#include "objects/MColor.h"

class MPalette;

class ThresholdScale {
 public:
  static constexpr int32_t kLargestValue = 4095;
  // The scale's ends inside the client rectangle.
  static constexpr int32_t kLeftMargin = 10;
  static constexpr int32_t kRightMargin = 12;

  // The scale over the client rectangle's horizontal extent.
  void Place(int32_t clientLeft, int32_t clientRight);
  // minimum 0, maximum the argument clamped into 0 .. 4095, span maximum + 1.
  void SetMaximum(int32_t maximum);

  int32_t GetLeft() const { return left_; }
  int32_t GetRightLimit() const { return rightLimit_; }
  int32_t GetWidth() const { return width_; }
  uint16_t GetMinimum() const { return minimum_; }
  uint16_t GetMaximum() const { return maximum_; }
  uint16_t GetSpan() const { return span_; }

  // The low marker's pixel for a value: trunc(value · width / span) + left.
  int32_t LowPixel(int32_t value) const;
  // The high marker's pixel: the same, at most rightLimit + 1.
  int32_t HighPixel(int32_t value) const;
  // The low value of a pixel; the pixel is first kept within left .. rightLimit (and written
  // back); a value below the minimum becomes the minimum.
  uint16_t LowValue(int32_t& pixel) const;
  // The high value of a pixel; the pixel is first raised to at least left (and written back);
  // a value above the maximum becomes 4095, so the marker at the scale's right end stands for no
  // upper limit.
  uint16_t HighValue(int32_t& pixel) const;

  // The ramp's 256 entries for the range low .. high in `colour`: a black-to-white ramp with
  // the entries of the range replaced by a ramp from the colour scaled by low / span to the
  // colour scaled by min(high, maximum) / span (integer arithmetic).
  void FillPalette(MPalette& palette, uint16_t low, uint16_t high, const MColor& colour) const;
  // The first and last entry of the range's ramp (lowIndex, highIndex) and its two colours.
  struct RangeRamp {
    uint16_t first = 0;
    uint16_t last = 0;
    MColor from;
    MColor to;
  };
  RangeRamp RampOf(uint16_t low, uint16_t high, const MColor& colour) const;

 private:
  int32_t left_ = kLeftMargin;
  int32_t rightLimit_ = kLeftMargin - 1;
  int32_t width_ = 0;
  uint16_t minimum_ = 0;
  uint16_t maximum_ = kLargestValue;
  uint16_t span_ = kLargestValue + 1;
};
