#pragma once
// A grey-value window from 12-bit scanner values to 8-bit display values: a linear ramp between
// a low and a high grey value, black at and below low, white at and above high. The object holds
// the forward table and an inverse table from display values back to grey values, and is copied
// as a whole.
#include <cstdint>

class MGreyWindow12 {
 public:
  // Entries of the forward table: grey values 0 to 4096.
  static constexpr int kTableSize = 4097;
  // Entries of the inverse table: display values 0 to 255.
  static constexpr int kInverseSize = 256;
  // Largest bound SetRange accepts; larger bounds are reduced to it.
  static constexpr uint16_t kMaxBound = 4096;

  // The full-range window 0..4095.
  MGreyWindow12();

  // Rebuilds both tables for the window low..high and stores the bounds.
  // table[g] is 0 for g <= low, 255 for g >= high, and round((g - low) * 255 / (high - low))
  // in between (halves round up). inverse[0] is low, inverse[255] high, and inverse[k] in
  // between is low + round(k * (high - low) / 255).
  // Callers keep 0 <= low <= high <= 4095. Bounds above 4096 are reduced to 4096 and a low
  // above high is reduced to high, so the window is always an ordered range inside the table.
  void SetRange(uint16_t low, uint16_t high);

  uint16_t GetLow() const { return low_; }
  uint16_t GetHigh() const { return high_; }

  // The forward table, kTableSize entries, indexed by a grey value.
  const uint8_t* GetTable() const { return table_; }
  // The inverse table, kInverseSize entries, indexed by a display value.
  const uint16_t* GetInverse() const { return inverse_; }

  // The display value of a grey value; values above 4096 read the last entry.
  uint8_t DisplayOf(uint16_t grey) const {
    return table_[grey < kTableSize ? grey : kTableSize - 1];
  }
  // The grey value of a display value.
  uint16_t GreyOf(uint8_t display) const { return inverse_[display]; }

 private:
  uint16_t low_ = 0;
  uint16_t high_ = 0;
  uint8_t table_[kTableSize];
  uint16_t inverse_[kInverseSize];
};
