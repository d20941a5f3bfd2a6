#pragma once
// A window from 8-bit values to 8-bit display values with an adjustable output range: a linear
// ramp between a low and a high input value onto the output range, the output minimum at and
// below low, the output maximum at and above high. Used to window data that is already 8-bit.
// The object holds the forward table and an inverse table and is copied as a whole.
#include <cstdint>

class MGreyWindow8 {
 public:
  static constexpr int kTableSize = 256;

  // The identity: output range 0..255, window 0..255.
  MGreyWindow8();

  // Stores the output range only; the tables follow at the next Build.
  void SetLimits(uint8_t outputMinimum, uint8_t outputMaximum);

  // Rebuilds both tables for the window low..high onto the stored output range m..M and stores
  // low and high. table[i] is m for i <= low, M for i >= high, and
  // m + round((i - low) * (M - m) / (high - low)) in between; inverse[j] is low for j <= m,
  // high for j >= M, and low + round((j - m) * (high - low) / (M - m)) in between (halves
  // round up). Unordered bounds give the fills alone, later fills winning.
  void Build(uint8_t low, uint8_t high);

  uint8_t GetLow() const { return low_; }
  uint8_t GetHigh() const { return high_; }
  uint8_t GetOutputMinimum() const { return outputMinimum_; }
  uint8_t GetOutputMaximum() const { return outputMaximum_; }

  // The forward table, indexed by an input value.
  const uint8_t* GetTable() const { return table_; }
  // The inverse table, indexed by an output value.
  const uint8_t* GetInverse() const { return inverse_; }

 private:
  uint8_t low_ = 0;
  uint8_t high_ = 0;
  uint8_t outputMinimum_ = 0;
  uint8_t outputMaximum_ = 255;
  uint8_t table_[kTableSize];
  uint8_t inverse_[kTableSize];
};
